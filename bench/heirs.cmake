# The heirs of the large document, against reading the same document from its bytes.
add_executable(bench_heirs ${CMAKE_CURRENT_LIST_DIR}/heirs_main.cc)
target_link_libraries(bench_heirs PRIVATE vemmo_family vemmo_document vemmo_warnings)
