# fuzz/<name>/<name>.cpp is one fuzz target of a parser of outside bytes, beside its seed corpus
# (corpus/), its findings (regressions/) and an optional dictionary (<name>.dict).
#  QM_FUZZ=ON (clang): executable fuzz_<name> per target, linked with libFuzzer; scripts/fuzz.
#  otherwise: the test build replays every corpus and regression input through the same entry
#             functions (tests/fuzz).
file(GLOB _fuzz_dirs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*)
set(QM_FUZZ_TARGETS)
set(QM_FUZZ_SOURCES)
foreach(d ${_fuzz_dirs})
  get_filename_component(name ${d} NAME)
  if(IS_DIRECTORY ${d} AND EXISTS ${d}/${name}.cpp)
    list(APPEND QM_FUZZ_TARGETS ${name})
    list(APPEND QM_FUZZ_SOURCES ${d}/${name}.cpp)
  endif()
endforeach()

# Targets link the lower core folders and the simulator, so the clang build compiles no more
# than it must. A parser in a higher folder is compiled into its own target instead
# (QM_FUZZ_SOURCES_<name>, fuzz build only: the test build has it in qmcore).
set(QM_FUZZ_LIBS qm_analysis qmsim)
set(QM_FUZZ_SOURCES_log_lines ${CMAKE_SOURCE_DIR}/logs/LogLineParser.cpp ${CMAKE_SOURCE_DIR}/logs/TLogTexts.cpp)
set(QM_FUZZ_SOURCES_settings ${CMAKE_SOURCE_DIR}/config/TRemoteSettings.cpp ${CMAKE_SOURCE_DIR}/config/SettingsDocument.cpp
    ${CMAKE_SOURCE_DIR}/config/SettingsFields.cpp ${CMAKE_SOURCE_DIR}/config/SettingsEntryRules.cpp)
set(QM_FUZZ_SOURCES_ftp_replies ${CMAKE_SOURCE_DIR}/logs/TFTPReplyReader.cpp)
set(QM_FUZZ_SOURCES_ftp_listing ${CMAKE_SOURCE_DIR}/logs/TFTPSpider.cpp ${CMAKE_SOURCE_DIR}/logs/TCustomFTP.cpp
    ${CMAKE_SOURCE_DIR}/logs/TFTPReplyReader.cpp)

if(QM_FUZZ)
  set(_all)
  foreach(name ${QM_FUZZ_TARGETS})
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/fuzz/${name}/${name}.cpp ${CMAKE_SOURCE_DIR}/fuzz/FuzzMain.cpp
                   ${QM_FUZZ_SOURCES_${name}})
    target_compile_definitions(fuzz_${name} PRIVATE QM_LIBFUZZER)
    target_link_libraries(fuzz_${name} PRIVATE ${QM_FUZZ_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    list(APPEND _all fuzz_${name})
  endforeach()
  add_custom_target(fuzz_all DEPENDS ${_all})
elseif(TARGET test_fuzz)
  target_sources(test_fuzz PRIVATE ${QM_FUZZ_SOURCES})
  target_link_libraries(test_fuzz PRIVATE qmcore qmsim)
endif()
