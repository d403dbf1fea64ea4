# Message catalogues of the text domain "core": locale/<lang>.po is compiled to
# bin/locale/<lang>/LC_MESSAGES/core.mo, where the program binds the domain.
# `cmake --build <dir> --target qm_pot` extracts every translatable text into <dir>/core.pot,
# and `--target qm_po_update` merges that template into each locale/<lang>.po for a translator.
find_program(QM_MSGFMT msgfmt REQUIRED)
find_program(QM_XGETTEXT xgettext REQUIRED)
find_program(QM_MSGMERGE msgmerge REQUIRED)
find_program(QM_MSGATTRIB msgattrib REQUIRED)

file(GLOB QM_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/locale/*.po)
set(_mo_files)
foreach(po ${QM_PO_FILES})
  get_filename_component(lang ${po} NAME_WE)
  set(mo ${CMAKE_BINARY_DIR}/bin/locale/${lang}/LC_MESSAGES/core.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/bin/locale/${lang}/LC_MESSAGES
    COMMAND ${QM_MSGFMT} --check -o ${mo} ${po}
    DEPENDS ${po}
    COMMENT "Compiling the ${lang} catalogue"
    VERBATIM)
  list(APPEND _mo_files ${mo})
endforeach()
add_custom_target(qm_locale ALL DEPENDS ${_mo_files})

# The same extraction the catalogue check of the tests runs (cmake/QmExtract.cmake).
add_custom_target(qm_pot
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DXGETTEXT=${QM_XGETTEXT}
          -DOUTPUT=${CMAKE_BINARY_DIR}/core.pot -P ${CMAKE_SOURCE_DIR}/cmake/QmExtract.cmake
  COMMENT "Extracting the translatable texts into core.pot"
  VERBATIM)
set(_merge)
foreach(po ${QM_PO_FILES})
  list(APPEND _merge COMMAND ${QM_MSGMERGE} --quiet --update --backup=none --no-fuzzy-matching ${po} ${CMAKE_BINARY_DIR}/core.pot)
endforeach()
add_custom_target(qm_po_update ${_merge} DEPENDS qm_pot VERBATIM)
