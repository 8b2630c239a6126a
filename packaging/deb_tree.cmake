# Runs on the package's staging tree, before CPack packs it: Debian's layout wants the man page
# and the changelog compressed and the licence as the copyright file.
set(share "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share")
set(doc "${share}/doc/korvane")
execute_process(COMMAND gzip -9nf "${share}/man/man1/korvane.1" COMMAND_ERROR_IS_FATAL ANY)
file(COPY_FILE "${doc}/LICENSE" "${doc}/copyright")
file(WRITE "${doc}/changelog" "korvane (${CPACK_PACKAGE_VERSION}) unstable; urgency=low\n\n  * The program, its menu entry, man page and package.\n\n -- ${CPACK_PACKAGE_CONTACT}  Fri, 25 Dec 2026 00:00:00 +0000\n")
execute_process(COMMAND gzip -9nf "${doc}/changelog" COMMAND_ERROR_IS_FATAL ANY)
