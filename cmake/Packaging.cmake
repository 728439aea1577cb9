# SPDX-License-Identifier: GPL-3.0-or-later
# Everything a desktop system expects beside the two programs (manual pages,
# bash completion, AppStream metadata, icons in every size, the copyright file
# and the changelog) and the Debian package that carries them all:
# `cmake --build DIR --target package` in a tree configured with
# CMAKE_INSTALL_PREFIX=/usr, or tools/package.sh, which configures one.

# Who makes the program and where it lives. The package's fields, the AppStream
# metadata, the copyright file and the changelog's check all take them from here.
set(VANTREL_PACKAGE_NAME vantrel-explorer)
set(VANTREL_HOMEPAGE "https://vantrel.example.org")
set(VANTREL_MAINTAINER "VantrelExplorer maintainers <maintainers@vantrel.example.org>")
set(VANTREL_SUMMARY "viewer and unpacker for snarv archives")
# The licence, GNU GPL version 3 or later (its text in COPYING), in the two
# spellings the files beside the programs need: SPDX for the AppStream metadata
# and the sources' SPDX-License-Identifier lines (tools/spdx.sh reads it here),
# the Debian copyright format's short name with the text's file on Debian.
set(VANTREL_LICENSE_SPDX "GPL-3.0-or-later")
set(VANTREL_LICENSE_DEP5 "GPL-3+")
set(VANTREL_LICENSE_TEXT "/usr/share/common-licenses/GPL-3")

# base/Homepage.h, for the programs' --help. The sources compile after the
# whole tree is configured, so it need not exist before this point.
configure_file(${PROJECT_SOURCE_DIR}/src/base/Homepage.h.in ${PROJECT_BINARY_DIR}/src/base/Homepage.h @ONLY)

# The AppStream id: the homepage's domain reversed, then the program.
string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" vantrel_host "${VANTREL_HOMEPAGE}")
string(REPLACE "." ";" vantrel_domain_parts "${vantrel_host}")
list(REVERSE vantrel_domain_parts)
list(JOIN vantrel_domain_parts "." vantrel_reverse_domain)
set(VANTREL_APPSTREAM_ID "${vantrel_reverse_domain}.explorer")

# The changelog's newest entry is the release: it must name the project's
# version and maintainer, and its date dates the manual pages and the metainfo.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog vantrel_changelog_lines)
list(GET vantrel_changelog_lines 0 vantrel_changelog_head)
if(NOT vantrel_changelog_head MATCHES "^${VANTREL_PACKAGE_NAME} \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog does not begin with an entry for ${VANTREL_PACKAGE_NAME}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/changelog's newest entry is ${CMAKE_MATCH_1}, the project is ${PROJECT_VERSION}: "
                      "add an entry for ${PROJECT_VERSION}")
endif()
foreach(line IN LISTS vantrel_changelog_lines)
  if(line MATCHES "^ -- (.+)  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(vantrel_changelog_maintainer "${CMAKE_MATCH_1}")
    set(vantrel_day "${CMAKE_MATCH_2}")
    set(vantrel_month_name "${CMAKE_MATCH_3}")
    set(vantrel_year "${CMAKE_MATCH_4}")
    break()
  endif()
endforeach()
if(NOT vantrel_changelog_maintainer STREQUAL VANTREL_MAINTAINER)
  message(FATAL_ERROR "packaging/changelog's newest entry is signed '${vantrel_changelog_maintainer}', "
                      "the maintainer is '${VANTREL_MAINTAINER}'")
endif()
set(vantrel_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND vantrel_month_names "${vantrel_month_name}" vantrel_month)
if(vantrel_month LESS 0)
  message(FATAL_ERROR "packaging/changelog's newest entry has no date that can be read")
endif()
math(EXPR vantrel_month "${vantrel_month} + 1")
string(LENGTH "${vantrel_day}" vantrel_day_digits)
if(vantrel_day_digits EQUAL 1)
  set(vantrel_day "0${vantrel_day}")
endif()
if(vantrel_month LESS 10)
  set(vantrel_month "0${vantrel_month}")
endif()
set(VANTREL_RELEASE_DATE "${vantrel_year}-${vantrel_month}-${vantrel_day}")

# SOURCE_DATE_EPOCH, the newest entry's time in seconds since 1970 (as
# dpkg-parsechangelog -STimestamp gives it): every time in the package, the
# files' and the Qt resources', is the release's, so that two builds of one
# commit give the same bytes.
foreach(line IN LISTS vantrel_changelog_lines)
  if(line MATCHES "^ -- .+  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
    set(vantrel_clock "${CMAKE_MATCH_1};${CMAKE_MATCH_2};${CMAKE_MATCH_3};${CMAKE_MATCH_5};${CMAKE_MATCH_6}")
    set(vantrel_offset_sign "${CMAKE_MATCH_4}")
    break()
  endif()
endforeach()
if(NOT vantrel_clock)
  message(FATAL_ERROR "packaging/changelog's newest entry has no time of day and offset (12:00:00 +0000)")
endif()
# Two digits as a number: math() would read a leading zero as octal.
string(REGEX REPLACE "(^|;)0([0-9])" "\\1\\2" vantrel_clock "${vantrel_clock}")
list(GET vantrel_clock 0 vantrel_hour)
list(GET vantrel_clock 1 vantrel_minute)
list(GET vantrel_clock 2 vantrel_second)
list(GET vantrel_clock 3 vantrel_offset_hours)
list(GET vantrel_clock 4 vantrel_offset_minutes)
list(FIND vantrel_month_names "${vantrel_month_name}" vantrel_month_index)
string(REGEX REPLACE "^0" "" vantrel_day_number "${vantrel_day}")
# Days since 1970-01-01 of a proleptic Gregorian date, counted from March so
# that the leap day comes last in its year.
math(EXPR vantrel_march_year "${vantrel_year} - (13 - ${vantrel_month_index}) / 12")
math(EXPR vantrel_march_month "(${vantrel_month_index} + 10) % 12")
math(EXPR vantrel_days "365 * ${vantrel_march_year} + ${vantrel_march_year} / 4 - ${vantrel_march_year} / 100 \
  + ${vantrel_march_year} / 400 + (153 * ${vantrel_march_month} + 2) / 5 + ${vantrel_day_number} - 1 - 719468")
math(EXPR VANTREL_SOURCE_DATE_EPOCH "${vantrel_days} * 86400 + ${vantrel_hour} * 3600 + ${vantrel_minute} * 60 \
  + ${vantrel_second} - (${vantrel_offset_sign}1) * (${vantrel_offset_hours} * 3600 + ${vantrel_offset_minutes} * 60)")

add_subdirectory(packaging)

if(NOT VANTREL_WITH_QT)
  return() # the package is the window and its companion together
endif()

# Packages that the window loads from at run time without linking them: the
# platform plugin that opens its window and the SVG plugins that draw its
# icons. Which package holds them is not the same on every release, so ask dpkg
# who owns the files that this build found. A package that already holds a library the programs
# link is left to dpkg-shlibdeps.
function(vantrel_owner_of file out)
  set(${out} "" PARENT_SCOPE)
  find_program(VANTREL_DPKG_QUERY dpkg-query)
  if(NOT VANTREL_DPKG_QUERY OR NOT EXISTS "${file}")
    return()
  endif()
  execute_process(COMMAND ${VANTREL_DPKG_QUERY} -S "${file}" OUTPUT_VARIABLE owner ERROR_QUIET
                  RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    # usr-merged systems record a library under /lib rather than /usr/lib.
    string(REGEX REPLACE "^/usr/" "/" unmerged "${file}")
    execute_process(COMMAND ${VANTREL_DPKG_QUERY} -S "${unmerged}" OUTPUT_VARIABLE owner ERROR_QUIET
                    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  if(NOT failed AND owner MATCHES "^([^:,]+)")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  endif()
endfunction()

function(vantrel_imported_file target out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(location ${target} IMPORTED_LOCATION)
  if(NOT location)
    get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
    foreach(config IN LISTS configurations)
      get_target_property(location ${target} IMPORTED_LOCATION_${config})
      if(location)
        break()
      endif()
    endforeach()
  endif()
  if(location)
    set(${out} "${location}" PARENT_SCOPE)
  endif()
endfunction()

# Qt's resource compiler stamps every resource with its file's time, which a
# fresh clone sets to the time of the checkout: it runs at the release's time.
vantrel_imported_file(Qt6::rcc vantrel_rcc)
if(vantrel_rcc)
  set(vantrel_rcc_at_release ${PROJECT_BINARY_DIR}/packaging/rcc-at-release-time)
  file(WRITE ${vantrel_rcc_at_release}.in
       "#!/bin/sh\n# Written by cmake/Packaging.cmake: Qt's rcc at the time of packaging/changelog's newest entry.\n"
       ": \"\${SOURCE_DATE_EPOCH:=${VANTREL_SOURCE_DATE_EPOCH}}\"\n"
       "export SOURCE_DATE_EPOCH\n"
       "exec '${vantrel_rcc}' \"$@\"\n")
  file(COPY_FILE ${vantrel_rcc_at_release}.in ${vantrel_rcc_at_release} ONLY_IF_DIFFERENT)
  file(CHMOD ${vantrel_rcc_at_release} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
  set_property(TARGET vantrel_app PROPERTY AUTORCC_EXECUTABLE ${vantrel_rcc_at_release})
endif()

set(vantrel_linked_packages "")
foreach(library Qt6::Core Qt6::Gui Qt6::Widgets)
  vantrel_imported_file(${library} file)
  vantrel_owner_of("${file}" owner)
  list(APPEND vantrel_linked_packages ${owner})
endforeach()
set(VANTREL_RUNTIME_PACKAGES "")
foreach(plugin QXcbIntegrationPlugin QSvgIconPlugin QSvgPlugin)
  # A shared Qt imports no plugin targets by itself.
  find_package(Qt6${plugin} CONFIG QUIET PATHS ${Qt6Gui_DIR} ${Qt6Svg_DIR} ${Qt6Gui_DIR}/../Qt6Svg NO_DEFAULT_PATH)
  vantrel_imported_file(Qt6::${plugin} file)
  vantrel_owner_of("${file}" owner)
  if(NOT file)
    message(WARNING "Packaging: Qt has no ${plugin}; the package will not name what holds it")
  elseif(NOT owner)
    message(WARNING "Packaging: no installed package holds ${file}; the package will not name it")
  elseif(owner AND NOT owner IN_LIST vantrel_linked_packages AND NOT owner IN_LIST VANTREL_RUNTIME_PACKAGES)
    list(APPEND VANTREL_RUNTIME_PACKAGES ${owner})
  endif()
  if(plugin STREQUAL "QXcbIntegrationPlugin" AND file)
    get_filename_component(vantrel_platform_plugins "${file}" DIRECTORY)
  endif()
endforeach()

# What the programs run, and where a Wayland desktop gets its native window:
# each as PROGRAM-OR-FILE:FIELD. Depends: xdg-open opens a file with the
# desktop's application, which xdg-mime names; Recommends: the
# databases that a per-user registration refreshes where their tools are
# installed, and Qt's Wayland platform plugin (without it the window runs
# through XWayland). tools/package.sh --check holds the programs' sources to
# this list.
set(VANTREL_CALLED_PROGRAMS
    xdg-open:Depends xdg-mime:Depends
    update-mime-database:Recommends update-desktop-database:Recommends
    "${vantrel_platform_plugins}/libqwayland-generic.so:Recommends")
set(VANTREL_RECOMMENDED_PACKAGES "")
set(vantrel_called_list "# Written by cmake/Packaging.cmake: PROGRAM-OR-FILE FIELD PACKAGE\n")
foreach(called IN LISTS VANTREL_CALLED_PROGRAMS)
  string(REGEX MATCH "^(.*):(Depends|Recommends)$" called "${called}")
  set(name "${CMAKE_MATCH_1}")
  set(field "${CMAKE_MATCH_2}")
  if(IS_ABSOLUTE "${name}")
    set(file "${name}")
  else()
    find_program(VANTREL_PROGRAM_${name} ${name})
    set(file "${VANTREL_PROGRAM_${name}}")
  endif()
  vantrel_owner_of("${file}" owner)
  get_filename_component(shown "${name}" NAME)
  if(NOT owner)
    # Written as "-", which tools/package.sh --check refuses.
    message(WARNING "Packaging: no installed package holds ${name}; the package's ${field} will not name it")
    string(APPEND vantrel_called_list "${shown} ${field} -\n")
    continue()
  endif()
  string(APPEND vantrel_called_list "${shown} ${field} ${owner}\n")
  if(field STREQUAL "Depends" AND NOT owner IN_LIST VANTREL_RUNTIME_PACKAGES)
    list(APPEND VANTREL_RUNTIME_PACKAGES ${owner})
  elseif(field STREQUAL "Recommends" AND NOT owner IN_LIST VANTREL_RECOMMENDED_PACKAGES)
    list(APPEND VANTREL_RECOMMENDED_PACKAGES ${owner})
  endif()
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/called-programs "${vantrel_called_list}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${VANTREL_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${VANTREL_MAINTAINER}")
set(CPACK_PACKAGE_CONTACT "${VANTREL_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VANTREL_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VANTREL_SUMMARY}")
file(READ ${PROJECT_SOURCE_DIR}/packaging/description vantrel_description)
string(STRIP "${vantrel_description}" vantrel_description)
# The summary is the synopsis line; this is the extended description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${vantrel_description}")
# Quotes and semicolons in the texts reach the package as they are.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTREL_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VANTREL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN VANTREL_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# GNOME Files loads the "Unsnarv Here" extension only through nautilus-python.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-nautilus")
list(JOIN VANTREL_RECOMMENDED_PACKAGES ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
# Stripped with CMAKE_STRIP; tools/package.sh's keeps what it strips for the
# vantrel-explorer-dbgsym package (CPack's own debug package lists its build
# folder in its md5sums).
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The install runs with DESTDIR set, so nothing refreshes the desktop's
# databases inside the package; dpkg's triggers do that on the target system.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/packaging/CPackProjectConfig.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "# Written by cmake/Packaging.cmake.\n"
     "if(NOT \"${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\")\n"
     "  message(FATAL_ERROR \"The Debian package installs below /usr, but this tree installs below \"\n"
     "    \"${CMAKE_INSTALL_PREFIX}, and its desktop entry names that place: configure a tree with \"\n"
     "    \"-DCMAKE_INSTALL_PREFIX=/usr (tools/package.sh does).\")\n"
     "endif()\n"
     "# Every time in the package is the release's, unless the builder names another.\n"
     "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n"
     "  set(ENV{SOURCE_DATE_EPOCH} ${VANTREL_SOURCE_DATE_EPOCH})\n"
     "endif()\n")
include(CPack)
