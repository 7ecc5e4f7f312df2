# Memos and box-linked memos driven through the running editor.
vemmo_test(test_memos SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_memos.cc LIBS vemmo_test_support DISPLAY)
