# Connection lines driven through the running editor.
vemmo_test(test_lines SOURCES test_lines.cc LIBS vemmo_test_support DISPLAY)
