# Opening and drawing a large document against a plain Tk script creating the same canvas items.
add_executable(bench_open_draw ${CMAKE_CURRENT_LIST_DIR}/open_draw_main.cc)
target_link_libraries(bench_open_draw PRIVATE vemmo_ui vemmo_document vemmo_warnings)
