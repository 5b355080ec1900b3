# `cpack -G DEB` in the build folder makes vilmeru_<version>_<arch>.deb with
# everything `cmake --install` puts in place. Its dependencies are read off
# the shared libraries the programs link (dpkg-shlibdeps), plus what the
# programs only run or read at run time: the encoder and the voices.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vilmeru)
set(CPACK_PACKAGE_VENDOR "Vilmeru")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reads Russian books aloud and records them as MP3 audiobooks")
set(CPACK_PACKAGE_DESCRIPTION
    "Vilmeru reads a book aloud with a real speech engine (RHVoice's natural Russian voices Aleksandr, Anna and Elena, or espeak-ng), underlining the sentence being spoken, and records books into numbered MP3 parts with tags and a playlist. It reads text files and the text of PDF, DOCX, ODT, EPUB, FB2, HTML and RTF documents, and has a pronunciation dictionary, a word list of the book and replacement rules. The window works with a screen reader and the keyboard alone.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vilmeru developers <vilmeru@localhost>")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# RHVoice's library and voices travel inside the package (Debian has none).
if(VILMERU_HAVE_RHVOICE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${RHVOICE_LIBDIR}")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "lame, espeak-ng-data")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, pulseaudio | pipewire-pulse")
set(CPACK_STRIP_FILES ON)
include(CPack)
