# Fails when a translatable text of the program has no translation in PO (missing, empty or
# fuzzy), or when a translation's format directives do not match its original.
# Run with -DSOURCE_DIR=... -DXGETTEXT=... -DMSGMERGE=... -DMSGATTRIB=... -DMSGFMT=... -DPO=... -DWORK=... -P
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DXGETTEXT=${XGETTEXT}
                        -DOUTPUT=${WORK}/check.pot -P ${CMAKE_CURRENT_LIST_DIR}/QmExtract.cmake
                RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "extraction failed")
endif()
execute_process(COMMAND ${MSGFMT} --check -o /dev/null ${PO} RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${PO} does not compile:\n${_err}")
endif()
execute_process(COMMAND ${MSGMERGE} --quiet --no-fuzzy-matching --no-wrap -o ${WORK}/check.po ${PO} ${WORK}/check.pot
                RESULT_VARIABLE _rc ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "msgmerge failed:\n${_err}")
endif()
execute_process(COMMAND ${MSGATTRIB} --untranslated --no-obsolete --no-wrap ${WORK}/check.po OUTPUT_VARIABLE _missing)
execute_process(COMMAND ${MSGATTRIB} --only-fuzzy --no-obsolete --no-wrap ${WORK}/check.po OUTPUT_VARIABLE _fuzzy)
if(_missing OR _fuzzy)
  message(FATAL_ERROR "texts without a translation in ${PO}; translate them there:\n${_missing}${_fuzzy}")
endif()
