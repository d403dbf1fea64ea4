# Extracts every translatable text of the program into OUTPUT (a gettext template).
# Texts are marked by Tr("..."), TrFormat("...", ...), the injected translators T("...")
# and tr("...") of the GUI-free helpers, N_("...") for tables translated later, and the few
# helpers that pass their English argument on to the catalogue (Fill, Fail, StepText, ...).
# Run with -DSOURCE_DIR=... -DXGETTEXT=... -DOUTPUT=... -P QmExtract.cmake
set(_sources)
foreach(f link registry monitor analysis config map logs app)
  file(GLOB_RECURSE _s RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${f}/*.cpp ${SOURCE_DIR}/${f}/*.h)
  list(APPEND _sources ${_s})
endforeach()
list(SORT _sources)
execute_process(
  COMMAND ${XGETTEXT} --language=C++ --from-code=UTF-8 --default-domain=core --package-name=qm7100
          --keyword --keyword=Tr --keyword=TrFormat:1 --keyword=TrContext:1c,2 --keyword=N_ --keyword=T --keyword=tr --keyword=m_tr --keyword=tr_
          --keyword=Fill:2 --keyword=MaintenanceFormat:2 --keyword=Fail:2
          --keyword=StepText:1 --keyword=TextField:4
          --flag=TrFormat:1:c-format --flag=Fill:2:c-format --flag=MaintenanceFormat:2:c-format --flag=Fail:2:c-format --add-comments=TRANSLATORS: --sort-by-file --no-wrap
          -o ${OUTPUT} ${_sources}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "xgettext failed (${_rc})")
endif()
