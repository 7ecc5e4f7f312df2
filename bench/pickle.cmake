# Document codec against Python's C pickle on a large generated document (bench_pickle_py.py).
if(benchmark_FOUND)
  add_executable(bench_pickle ${CMAKE_CURRENT_LIST_DIR}/bench_pickle.cc)
  target_link_libraries(bench_pickle PRIVATE vemmo_pickle benchmark::benchmark vemmo_warnings)
  target_compile_definitions(bench_pickle PRIVATE VEMMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
