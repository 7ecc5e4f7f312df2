# One zoom step of a large document, against opening and drawing it.
add_executable(bench_zoom ${CMAKE_CURRENT_LIST_DIR}/zoom_main.cc)
target_link_libraries(bench_zoom PRIVATE vemmo_ui vemmo_document vemmo_warnings)
