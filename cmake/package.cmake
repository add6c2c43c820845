# make deb: a Debian package built by CPack from the install rules. Its
# dependencies are those of what the installed programs really link, found by
# dpkg-shlibdeps when the package is made; none is written down here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Zarb circuit analysis project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console programs for the analysis of linear circuits")
set(CPACK_PACKAGE_DESCRIPTION
    "Four interactive programs for teaching and engineering: zarbdc (DC),
zarbac (AC phasors at one frequency), zarbtf (transfer function, poles, zeros
and frequency-response plots) and zarbtr (transient responses as time
functions and plots), with zarbnet to carry circuits to and from SPICE
netlists. Example circuits are in /usr/share/zarb/examples.")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
