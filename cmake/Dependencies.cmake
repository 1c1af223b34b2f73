# Every dependency is a Debian package (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(box2d REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark)

pkg_check_modules(DEP_GL REQUIRED IMPORTED_TARGET glesv2 egl)
pkg_check_modules(DEP_SDL REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer)
pkg_check_modules(DEP_WEBP REQUIRED IMPORTED_TARGET libwebp)
# Large textures ship in the engine's container packed with zstd (ZipUtils), written by the art tools.
pkg_check_modules(DEP_ZSTD REQUIRED IMPORTED_TARGET libzstd)
pkg_check_modules(DEP_FONT REQUIRED IMPORTED_TARGET freetype2 fontconfig)
pkg_check_modules(DEP_MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(DEP_TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(DEP_XXHASH REQUIRED IMPORTED_TARGET libxxhash)
pkg_check_modules(DEP_CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(DEP_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(DEP_ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(DEP_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
pkg_check_modules(DEP_RSVG REQUIRED IMPORTED_TARGET librsvg-2.0)
# The like dialog's web view, linked only by its helper program (dunkora-webview), never by the game.
pkg_check_modules(DEP_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 x11)
# The ffmpeg tool encodes the menu's background video and the video reader's test clips.
find_program(DK_FFMPEG ffmpeg REQUIRED)
# Tests only: faking input at the X server for the window checks under Xvfb, reading window shapes.
pkg_check_modules(DEP_XTEST REQUIRED IMPORTED_TARGET xtst xext x11)
# RapidJSON is header-only; Debian's package puts it on the default include path.
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
