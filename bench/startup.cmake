# Start-up to the first idle event loop, run by scripts/bench.sh against a plain wish window.
add_executable(bench_startup_app ${CMAKE_CURRENT_LIST_DIR}/startup_main.cc)
target_link_libraries(bench_startup_app PRIVATE vemmo_ui vemmo_warnings)
