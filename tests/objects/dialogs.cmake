# The dialogs on a real Tk, and the external-program runner.
vemmo_test(test_dialogs
           SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_vemmo_dialog.cc
                   ${CMAKE_CURRENT_LIST_DIR}/test_memo_dialog.cc
                   ${CMAKE_CURRENT_LIST_DIR}/test_line_dialogs.cc
                   ${CMAKE_CURRENT_LIST_DIR}/test_process.cc
           LIBS vemmo_test_support DISPLAY)
