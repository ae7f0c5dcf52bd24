# Builds every file under ui/, the vendored npm files (jQuery, the two typefaces, the CodeMirror
# bundle) and the window icons into the korvane_assets library, served later by the shell from
# korvane://app/.
set(KORVANE_NODE_MODULES ${PROJECT_SOURCE_DIR}/node_modules)
if(NOT EXISTS ${KORVANE_NODE_MODULES}/jquery/dist/jquery.min.js)
  message(FATAL_ERROR "npm modules are missing: run 'make build' (it runs scripts/install-deps.sh)")
endif()

# Each file becomes one line of the resource list, named as it is served below /.
set(resource_files "")
set(asset_sources)
macro(korvane_embed served source)
  string(SUBSTRING "${served}" 1 -1 alias)
  string(APPEND resource_files "    <file alias=\"${alias}\" compressed=\"true\">${source}</file>\n")
  list(APPEND asset_sources "${source}")
endmacro()

file(GLOB_RECURSE ui_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/*)
# The command-line runner's modules are built into its own script below, never served.
list(FILTER ui_files EXCLUDE REGEX "/ui/js/cli/")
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

# The code editor, bundled from the modules the lock file installed by the pinned bundler. The
# sanitizer build embeds the page's files for its tests of the asset store, but draws no page.
if(KORVANE_BUILD_APP)
  find_program(NODE node REQUIRED)
  set(code_editor_bundle ${CMAKE_CURRENT_BINARY_DIR}/vendor/codemirror.js)
  file(GLOB codemirror_packages ${KORVANE_NODE_MODULES}/@codemirror/*/package.json)
  add_custom_command(
    OUTPUT ${code_editor_bundle}
    COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/scripts/code-editor/bundle.mjs ${code_editor_bundle}
    DEPENDS ${PROJECT_SOURCE_DIR}/scripts/code-editor/bundle.mjs ${PROJECT_SOURCE_DIR}/scripts/code-editor/entry.js
            ${PROJECT_SOURCE_DIR}/package-lock.json ${codemirror_packages}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Bundling the code editor"
    VERBATIM
  )
  korvane_embed(/js/vendor/codemirror.js ${code_editor_bundle})

  # `korvane run`'s script: the page's core and the runner over it in one classic script, with
  # the URL parser the bare JavaScriptCore context lacks.
  set(cli_runner_bundle ${CMAKE_CURRENT_BINARY_DIR}/cli/cli-runner.js)
  file(GLOB_RECURSE cli_runner_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/ui/js/core/*.js
       ${PROJECT_SOURCE_DIR}/ui/js/cli/*.js ${PROJECT_SOURCE_DIR}/scripts/cli-runner/*)
  add_custom_command(
    OUTPUT ${cli_runner_bundle}
    COMMAND ${NODE} ${PROJECT_SOURCE_DIR}/scripts/cli-runner/bundle.mjs ${cli_runner_bundle}
    DEPENDS ${cli_runner_sources} ${PROJECT_SOURCE_DIR}/package-lock.json
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    COMMENT "Bundling the command-line runner"
    VERBATIM
  )
  list(APPEND asset_sources ${cli_runner_bundle})
  set(cli_runner_resource "    <file alias=\"cli-runner.js\" compressed=\"true\">${cli_runner_bundle}</file>\n")
endif()

foreach(size 16x16 32x32 128x128 256x256 512x512)
  korvane_embed(/icons/${size}.png ${PROJECT_SOURCE_DIR}/icons/${size}.png)
endforeach()

# GLib's resource compiler stores them compressed in the executable; GIO inflates a file
# when it is asked for. bench/README.md has the start-up figures that chose it.
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
set(resource_xml ${CMAKE_CURRENT_BINARY_DIR}/korvane.gresource.xml)
set(resource_source ${CMAKE_CURRENT_BINARY_DIR}/korvane_resources.c)
# The host API object the shell injects into the page sits under a prefix of its own: built in
# with the page's files, never served by the app's scheme.
set(host_api_script ${PROJECT_SOURCE_DIR}/src/shell/host_api.js)
list(APPEND asset_sources ${host_api_script})
string(CONCAT xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n"
       "  <gresource prefix=\"/com/korvane/app\">\n${resource_files}  </gresource>\n"
       "  <gresource prefix=\"/com/korvane/host\">\n"
       "    <file alias=\"host_api.js\" compressed=\"true\">${host_api_script}</file>\n"
       "${cli_runner_resource}"
       "  </gresource>\n</gresources>\n")
file(GENERATE OUTPUT ${resource_xml} CONTENT "${xml}")
add_custom_command(
  OUTPUT ${resource_source}
  COMMAND ${GLIB_COMPILE_RESOURCES} --generate-source --manual-register --internal
          --c-name korvane_assets --target=${resource_source} ${resource_xml}
  DEPENDS ${resource_xml} ${asset_sources}
  COMMENT "Compiling UI resources"
  VERBATIM
)
add_library(korvane_assets STATIC ${PROJECT_SOURCE_DIR}/src/assets/resource_store.cpp
            ${PROJECT_SOURCE_DIR}/src/assets/media_types.cpp ${resource_source})
target_include_directories(korvane_assets PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(korvane_assets PUBLIC PkgConfig::GIO)
