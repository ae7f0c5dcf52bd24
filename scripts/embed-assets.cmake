# Packs every file under ui/, the vendored npm files (jQuery, the two typefaces) and the
# window icons into the korvane_assets library, deflated, served later by the shell.
set(KORVANE_NODE_MODULES ${PROJECT_SOURCE_DIR}/node_modules)
if(NOT EXISTS ${KORVANE_NODE_MODULES}/jquery/dist/jquery.min.js)
  message(FATAL_ERROR "npm modules are missing: run 'make build' (it runs scripts/install-deps.sh)")
endif()

set(asset_arguments)
set(asset_sources)
macro(korvane_embed served source)
  list(APPEND asset_arguments "${served}=${source}")
  list(APPEND asset_sources "${source}")
endmacro()

file(GLOB_RECURSE ui_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*)
foreach(file ${ui_files})
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/ui ${file})
  korvane_embed("/${relative}" ${file})
endforeach()

korvane_embed(/vendor/jquery.min.js ${KORVANE_NODE_MODULES}/jquery/dist/jquery.min.js)
foreach(font inter jetbrains-mono)
  set(font_root ${KORVANE_NODE_MODULES}/@fontsource-variable/${font})
  korvane_embed(/vendor/fonts/${font}/index.css ${font_root}/index.css)
  file(GLOB font_files ${font_root}/files/*-wght-normal.woff2)
  foreach(file ${font_files})
    get_filename_component(name ${file} NAME)
    korvane_embed(/vendor/fonts/${font}/files/${name} ${file})
  endforeach()
endforeach()

foreach(size 32x32 128x128 256x256 512x512)
  korvane_embed(/icons/${size}.png ${PROJECT_SOURCE_DIR}/icons/${size}.png)
endforeach()

set(assets_table ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets_table.cpp)
set(assets_blob ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.bin)
add_custom_command(
  OUTPUT ${assets_table} ${assets_blob}
  COMMAND asset_packer ${assets_table} ${assets_blob} ${asset_arguments}
  DEPENDS asset_packer ${asset_sources}
  COMMENT "Packing UI assets"
  VERBATIM
)
add_library(korvane_assets STATIC ${PROJECT_SOURCE_DIR}/src/assets/asset_store.cpp ${assets_table})
set_source_files_properties(${assets_table} PROPERTIES OBJECT_DEPENDS ${assets_blob})
target_include_directories(korvane_assets PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(korvane_assets PUBLIC ZLIB::ZLIB)
