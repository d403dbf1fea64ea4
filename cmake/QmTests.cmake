find_package(GTest REQUIRED)
include(GoogleTest)

set(QM_TEST_FOLDERS ${QM_FOLDERS} sim tools fuzz)
foreach(f ${QM_TEST_FOLDERS})
  file(GLOB _t CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${f}/*.cpp)
  if(_t)
    add_executable(test_${f} ${_t} ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
    if(TARGET qm_${f})
      target_link_libraries(test_${f} PRIVATE qm_${f} GTest::gtest GTest::gmock)
    else()
      target_link_libraries(test_${f} PRIVATE qmcore GTest::gtest GTest::gmock)
    endif()
    if(TARGET qmsim)
      target_link_libraries(test_${f} PRIVATE qmsim)
    endif()
    target_include_directories(test_${f} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # Tests drive the programs as processes too.
    add_dependencies(test_${f} ${QM_PROGRAMS} qm_locale)
    target_compile_definitions(test_${f} PRIVATE QM_BIN_DIR="${CMAKE_BINARY_DIR}/bin" QM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(test_${f} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  file(GLOB _tu CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${f}/ui/*.cpp)
  if(_tu AND TARGET qmui)
    add_executable(test_${f}_ui ${_tu} ${CMAKE_SOURCE_DIR}/tests/support/TestMainGui.cpp)
    target_link_libraries(test_${f}_ui PRIVATE qmui GTest::gtest GTest::gmock)
    if(TARGET qmsim)
      target_link_libraries(test_${f}_ui PRIVATE qmsim)
    endif()
    target_include_directories(test_${f}_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    add_dependencies(test_${f}_ui ${QM_PROGRAMS} qm_locale)
    target_compile_definitions(test_${f}_ui PRIVATE QM_BIN_DIR="${CMAKE_BINARY_DIR}/bin" QM_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(test_${f}_ui DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endforeach()

# Every translatable text of the program has its German translation (see locale/de.po).
add_test(NAME catalogue_de
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DXGETTEXT=${QM_XGETTEXT} -DMSGMERGE=${QM_MSGMERGE} -DMSGATTRIB=${QM_MSGATTRIB}
          -DMSGFMT=${QM_MSGFMT} -DPO=${CMAKE_SOURCE_DIR}/locale/de.po -DWORK=${CMAKE_BINARY_DIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/QmCheckCatalogue.cmake)
