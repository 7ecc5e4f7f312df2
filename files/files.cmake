# Document files, backups and the file seam (core), the File menu commands (UI), and vemmo_doc.
vemmo_core_library(vemmo_fileio ${CMAKE_CURRENT_LIST_DIR}/file_io.cc)
vemmo_core_library(vemmo_document ${CMAKE_CURRENT_LIST_DIR}/document.cc)
target_link_libraries(vemmo_document PUBLIC vemmo_pickle vemmo_model vemmo_fileio vemmo_text)
vemmo_core_library(vemmo_backup ${CMAKE_CURRENT_LIST_DIR}/backup.cc)
target_link_libraries(vemmo_backup PUBLIC vemmo_fileio)

vemmo_ui_sources(${CMAKE_CURRENT_LIST_DIR}/doc_commands.cc ${CMAKE_CURRENT_LIST_DIR}/install.cc)

# Checks, dumps and re-saves document files without a display.
add_executable(vemmo_doc ${CMAKE_CURRENT_LIST_DIR}/vemmo_doc_main.cc)
target_link_libraries(vemmo_doc PRIVATE vemmo_document vemmo_warnings)

# Writing the dates of every box in one style (vemmo_doc dates and the editor's command).
vemmo_core_library(vemmo_date_unify ${CMAKE_CURRENT_LIST_DIR}/date_unify.cc)
target_link_libraries(vemmo_date_unify PUBLIC vemmo_model vemmo_text)
target_link_libraries(vemmo_doc PRIVATE vemmo_date_unify)

# JSON, CSV of persons and GEDCOM: data in and out, without Tk.
vemmo_core_library(vemmo_exchange ${CMAKE_CURRENT_LIST_DIR}/json.cc
                   ${CMAKE_CURRENT_LIST_DIR}/exchange.cc ${CMAKE_CURRENT_LIST_DIR}/gedcom_import.cc)
target_link_libraries(vemmo_exchange PUBLIC vemmo_document vemmo_family vemmo_text vemmo_arrange)
target_sources(vemmo_doc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/exchange_main.cc)
target_link_libraries(vemmo_doc PRIVATE vemmo_exchange)
vemmo_ui_sources(${CMAKE_CURRENT_LIST_DIR}/exchange_commands.cc)

# The heirs and legal shares of a document's 被相続人 (vemmo_doc heirs).
target_sources(vemmo_doc PRIVATE ${CMAKE_CURRENT_LIST_DIR}/heirs_main.cc)
target_link_libraries(vemmo_doc PRIVATE vemmo_family)
