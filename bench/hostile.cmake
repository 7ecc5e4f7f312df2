# Worst-case time and memory of every path a crafted file of at most 1 MB can take: vemmo_doc
# check, lint, dates, the exports and JSON in and out, and Open in the editor.
add_executable(bench_hostile ${CMAKE_CURRENT_LIST_DIR}/hostile_main.cc)
target_link_libraries(bench_hostile PRIVATE vemmo_ui vemmo_document vemmo_exchange vemmo_warnings)
target_compile_definitions(bench_hostile PRIVATE VEMMO_BINARY_DIR="${CMAKE_BINARY_DIR}")
add_dependencies(bench_hostile vemmo_doc)
