# nlohmann::json for the Windows build. It is header-only and needs nothing
# from the C library, so Debian's copy serves; it is copied into the build
# folder so that no other header of the build machine lands on the MinGW
# include path.
find_path(BRINDLEX_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${BRINDLEX_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/json-headers)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${CMAKE_BINARY_DIR}/json-headers)
