# Sourced by scripts/run and scripts/test: installs the Debian packages the build needs.
QM_PACKAGES="cmake ninja-build g++ pkg-config poppler-utils
 qt6-base-dev qt6-svg-dev qt6-image-formats-plugins qt6-l10n-tools qt6-translations-l10n libqcustomplot-dev
 firebird3.0-server-core firebird3.0-server libfbclient2 firebird-dev firebird3.0-utils libboost-dev
 zlib1g-dev libzip-dev gettext
 libgtest-dev libgmock-dev libbenchmark-dev python3-pyftpdlib curl
 clang libclang-rt-14-dev
 xvfb xauth x11-utils imagemagick xdotool twm"

qm_install_deps() {
    local missing=()
    for p in $QM_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Embedded Firebird keeps its lock files here; an ordinary user must be able to write it.
qm_firebird_env() {
    export FIREBIRD_LOCK="${FIREBIRD_LOCK:-${XDG_RUNTIME_DIR:-/tmp}/qm7100-fb-lock-$(id -u)}"
    mkdir -p "$FIREBIRD_LOCK"
}
