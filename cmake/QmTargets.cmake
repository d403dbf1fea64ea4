# Conventions that keep the tree open for parallel work:
#  <folder>/*.cpp        -> qm_<folder> (GUI-free, QtCore/QtNetwork only); qmcore = all of them
#  <folder>/ui/*.cpp     -> qmui   (widgets)
#  sim/*.cpp             -> qmsim  (receiver simulator library); sim/main/*.cpp -> qm7100-sim
#  tools/<name>/*.cpp    -> executable <name>, linked against qmcore (and qmsim when it asks)
#  app/main/*.cpp        -> qm7100
#  tests/<folder>/*.cpp  -> test_<folder> (GoogleTest), tests/<folder>/ui/*.cpp -> test_<folder>_ui
#  bench/<name>/*.cpp    -> bench_<name>
# Core libraries, one per folder, each linking the ones before it (lowest layer first), so a
# half-written file in one folder does not stop work in the folders below it.
set(QM_FOLDERS link registry monitor analysis config map logs app)

set(_prev "")
foreach(f ${QM_FOLDERS})
  file(GLOB _core CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${f}/*.cpp ${CMAKE_SOURCE_DIR}/${f}/*.h)
  if(_core)
    add_library(qm_${f} STATIC ${_core})
    target_include_directories(qm_${f} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(qm_${f} PUBLIC ${_prev} Qt6::Core Qt6::Network ZLIB::ZLIB PkgConfig::LIBZIP ${FBCLIENT_LIB} Threads::Threads)
    set(_prev qm_${f})
  endif()
endforeach()
add_library(qmcore INTERFACE)
target_link_libraries(qmcore INTERFACE ${_prev})

set(QM_UI_SOURCES)
foreach(f ${QM_FOLDERS})
  file(GLOB _ui CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${f}/ui/*.cpp ${CMAKE_SOURCE_DIR}/${f}/ui/*.h)
  list(APPEND QM_UI_SOURCES ${_ui})
endforeach()
if(QM_UI_SOURCES)
  file(GLOB _qrc CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/resources/*.qrc)
  add_library(qmui STATIC ${QM_UI_SOURCES} ${_qrc})
  target_link_libraries(qmui PUBLIC qmcore Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Svg ${QCUSTOMPLOT_LIB})
endif()

file(GLOB _sim CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/*.cpp ${CMAKE_SOURCE_DIR}/sim/*.h)
if(_sim)
  add_library(qmsim STATIC ${_sim})
  target_link_libraries(qmsim PUBLIC qm_link qm_registry)
  file(GLOB _simmain CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/main/*.cpp)
  if(_simmain)
    add_executable(qm7100-sim ${_simmain})
    target_link_libraries(qm7100-sim PRIVATE qmsim)
  endif()
endif()

file(GLOB _appmain CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/main/*.cpp)
if(_appmain AND TARGET qmui)
  add_executable(qm7100 ${_appmain})
  target_link_libraries(qm7100 PRIVATE qmui)
endif()

file(GLOB _tools LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tools/*)
foreach(t ${_tools})
  if(IS_DIRECTORY ${t})
    get_filename_component(name ${t} NAME)
    file(GLOB _src CONFIGURE_DEPENDS ${t}/*.cpp)
    if(_src)
      add_executable(${name} ${_src})
      target_link_libraries(${name} PRIVATE qmcore)
      if(TARGET qmsim)
        target_link_libraries(${name} PRIVATE qmsim)
      endif()
    endif()
  endif()
endforeach()

# Schema files and the demo fleet travel beside the program.
file(GLOB _sql CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/db/*.sql)
# configure_file takes bin/db/ for a file name unless the folder exists (older trees hold such a file).
if(EXISTS ${CMAKE_BINARY_DIR}/bin/db AND NOT IS_DIRECTORY ${CMAKE_BINARY_DIR}/bin/db)
  file(REMOVE ${CMAKE_BINARY_DIR}/bin/db)
endif()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bin/db)
foreach(s ${_sql})
  configure_file(${s} ${CMAKE_BINARY_DIR}/bin/db/ COPYONLY)
endforeach()

if(QM_TESTS)
  enable_testing()
  include(cmake/QmTests.cmake)
endif()
if(QM_BENCH)
  include(cmake/QmBench.cmake)
endif()
