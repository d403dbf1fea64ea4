/*
 * Writes log entries into a new ZIP archive through libzip and checks it by reading it back. Write
 * adds one callback Source per entry. libzip drives every Source during zip_close: each fetches
 * its content, checks the length against the entry, stores its CRC in m_crcs and streams the
 * bytes. Verify reopens the archive read-only with consistency checks and compares each entry's
 * name, size and CRC with m_crcs, and then the CRC of its decompressed bytes. Verify therefore
 * needs a prior Write with the same entries. m_error keeps the first reason a write or check
 * failed.
 */
#include "logs/TLogZipWriter.h"
#include "link/Translate.h"
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <memory>
#include <zip.h>
#include <zlib.h>

namespace {

// Closes an archive that was not closed on purpose, throwing away its changes.
struct ZipDiscard {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
    // Closes an opened entry whenever Verify leaves its read loop, on error or success.
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

QString LibzipText(zip_error_t* e)
{
    return QString::fromLocal8Bit(zip_error_strerror(e));
}

// Turns a zip_open error code into libzip's text through a temporary zip_error_t, which is freed
// before returning.
QString OpenError(int code)
{
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = LibzipText(&e);
    zip_error_fini(&e);
    return text;
}

} // namespace

// The content of one entry, fetched when libzip opens it and dropped when it closes it.
struct TLogZipWriter::Source {
    // Pointers to Write's arguments, valid because every Source is driven only within Write's
    // zip_close.
    TLogZipWriter* Writer = nullptr;
    const TFetch* Fetch = nullptr;
    const TMaintenanceProgress* Progress = nullptr;
    const std::function<QString(int)>* Label = nullptr;
    int Index = 0;
    int Count = 0;
    // Byte count taken from the entry; the fetched content must match it.
    qint64 Size = 0;
    time_t Time = 0;
    QByteArray Data;
    qint64 Pos = 0;
    zip_error_t Error {};

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        return static_cast<Source*>(state)->Run(data, len, cmd);
    }

    // Only the first reason is kept, so a later failure does not hide the cause; the code goes to
    // libzip through Error.
    zip_int64_t Fail(const QString& why, int code = ZIP_ER_READ)
    {
        if (Writer->m_error.isEmpty())
            Writer->m_error = why;
        zip_error_set(&Error, code, 0);
        return -1;
    }

    zip_int64_t Run(void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        switch (cmd) {
        case ZIP_SOURCE_OPEN: {
            // Cancel is checked as each entry opens; m_cancelled lets the caller tell a cancel
            // from a failure.
            if (Progress->Cancelled()) {
                Writer->m_cancelled = true;
                return Fail(Tr("Cancelled."), ZIP_ER_CANCELLED);
            }
            Progress->Report((*Label)(Index), Index, Count);
            QString why;
            Data.clear();
            if (!(*Fetch)(Index, Data, why))
                return Fail(why);
            // A different length would contradict the size given in STAT, so the entry fails.
            if (Data.size() != Size)
                return Fail(TrFormat("The content of %s changed while it was archived.", (*Label)(Index).toUtf8().constData()));
            // CRC of the whole content from zlib's initial value, kept for Verify to compare.
            Writer->m_crcs[size_t(Index)] = uint32_t(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(Data.constData()), uInt(Data.size())));
            Pos = 0;
            return 0;
        }
        case ZIP_SOURCE_READ: {
            // Copies at most len bytes from Pos; at the end n is 0, which libzip takes as end of
            // data.
            const qint64 n = std::min<qint64>(qint64(len), Data.size() - Pos);
            if (n > 0)
                memcpy(data, Data.constData() + Pos, size_t(n));
            Pos += n;
            return n;
        }
        case ZIP_SOURCE_CLOSE:
            // The content is dropped as soon as the entry closes.
            Data = QByteArray();
            return 0;
        case ZIP_SOURCE_STAT: {
            // A known size keeps libzip from writing ZIP64 extra fields.
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = zip_uint64_t(Size);
            st->mtime = Time;
            st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&Error, data, len);
        case ZIP_SOURCE_FREE:
            return 0; // owned by the writer
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&Error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }
};

bool TLogZipWriter::Write(const QString& file, const std::vector<TEntry>& entries, const TFetch& fetch,
                          const TMaintenanceProgress& progress, const std::function<QString(int)>& label)
{
    m_error.clear();
    m_cancelled = false;
    // One CRC slot per entry, filled as each source opens.
    m_crcs.assign(entries.size(), 0);
    const QByteArray path = QFile::encodeName(file);
    int code = 0;
    // ZIP_EXCL makes the open fail when the file already exists.
    ZipPtr zip(zip_open(path.constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!zip) {
        m_error = TrFormat("Cannot create the backup archive %s: %s", qUtf8Printable(file), qUtf8Printable(OpenError(code)));
        return false;
    }
    const time_t now = time(nullptr);
    std::vector<std::unique_ptr<Source>> sources;
    sources.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        auto s = std::make_unique<Source>();
        *s = Source {this, &fetch, &progress, &label, int(i), int(entries.size()), entries[i].Size, now, {}, 0, {}};
        zip_error_init(&s->Error);
        zip_source_t* src = zip_source_function_create(&Source::Callback, s.get(), nullptr);
        // sources owns each Source before the null check, so it is freed on every return.
        sources.push_back(std::move(s));
        if (!src) {
            m_error = TrFormat("Cannot write the backup archive %s: %s", qUtf8Printable(file), "out of memory");
            return false;
        }
        const zip_int64_t idx = zip_file_add(zip.get(), entries[i].Name.constData(), src, ZIP_FL_ENC_CP437);
        if (idx < 0) {
            // A failed add leaves the source with the caller, so it is freed here.
            zip_source_free(src);
            m_error = TrFormat("Cannot add %s to the backup archive %s: %s", entries[i].Name.constData(), qUtf8Printable(file),
                               qUtf8Printable(LibzipText(zip_get_error(zip.get()))));
            return false;
        }
        // zlib's default level (libzip would take the best one, and flag it).
        zip_set_file_compression(zip.get(), zip_uint64_t(idx), ZIP_CM_DEFLATE, 6);
        // External attributes are 0 with DOS as the system.
        zip_file_set_external_attributes(zip.get(), zip_uint64_t(idx), 0, ZIP_OPSYS_DOS, 0);
    }
    // zip_close pulls every source, so fetching, progress and cancel all happen inside this call.
    const bool ok = zip_close(zip.get()) == 0;
    if (ok)
        zip.release(); // closed and freed by libzip
    else if (m_error.isEmpty())
        m_error = TrFormat("Cannot write the backup archive %s: %s", qUtf8Printable(file), qUtf8Printable(LibzipText(zip_get_error(zip.get()))));
    // After a failed close this discards the archive; after success the pointer was already
    // released and nothing happens.
    zip.reset();
    // Error structs are freed only once libzip is done with the sources.
    for (auto& s : sources)
        zip_error_fini(&s->Error);
    if (!ok)
        QFile::remove(file); // libzip renames its temporary file into place only on success; be sure
    return ok;
}

bool TLogZipWriter::Verify(const QString& file, const std::vector<TEntry>& entries)
{
    m_error.clear();
    const auto fail = [&](const QString& why) {
        m_error = TrFormat("The backup archive %s does not read back correctly: %s", qUtf8Printable(file), qUtf8Printable(why));
        return false;
    };
    int code = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency on open.
    ZipPtr zip(zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip)
        return fail(OpenError(code));
    if (zip_get_num_entries(zip.get(), 0) != zip_int64_t(entries.size()))
        return fail(TrFormat("%lld entries instead of %lld", static_cast<long long>(zip_get_num_entries(zip.get(), 0)),
                             static_cast<long long>(entries.size())));
    // One 64 KiB buffer serves every entry.
    QByteArray buffer(65536, Qt::Uninitialized);
    for (size_t i = 0; i < entries.size(); ++i) {
        zip_stat_t st;
        // ZIP_FL_ENC_RAW gives the stored name bytes, compared byte for byte with the added name.
        if (zip_stat_index(zip.get(), i, ZIP_FL_ENC_RAW, &st) != 0)
            return fail(LibzipText(zip_get_error(zip.get())));
        const QString name = QString::fromLatin1(entries[i].Name);
        // The directory's size and CRC are checked before anything is decompressed.
        if (QByteArray(st.name) != entries[i].Name || zip_int64_t(st.size) != entries[i].Size || st.crc != m_crcs[i])
            return fail(TrFormat("entry %s has another name, length or CRC", qUtf8Printable(name)));
        std::unique_ptr<zip_file_t, ZipFileClose> f(zip_fopen_index(zip.get(), i, 0));
        if (!f)
            return fail(LibzipText(zip_get_error(zip.get())));
        uLong crc = crc32(0L, Z_NULL, 0);
        qint64 total = 0;
        for (;;) {
            const zip_int64_t n = zip_fread(f.get(), buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                return fail(TrFormat("entry %s: %s", qUtf8Printable(name), qUtf8Printable(LibzipText(zip_file_get_error(f.get())))));
            if (n == 0)
                break;
            crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(n));
            total += n;
        }
        // Decompressing shows that the stored data, not only the directory, matches what was
        // fetched.
        if (total != entries[i].Size || uint32_t(crc) != m_crcs[i])
            return fail(TrFormat("entry %s reads back with another length or CRC", qUtf8Printable(name)));
    }
    return true;
}
