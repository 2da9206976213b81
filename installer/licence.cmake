# Writes the licence file that the package installs beside one of the
# libraries it ships as a DLL: a few lines that say which file the licence
# is for, the library's own notices (copyright holders and the additional
# notices some of its parts require, from the copyright file of the Debian
# package whose DLL is shipped), then the full text of the licence, all with
# Windows line ends so that every text editor on Windows shows the lines, in
# UTF-8 with a byte order mark so that the few names outside ASCII show right
# in editors that would otherwise take the system's code page.
#
#   cmake -D OUTPUT=... -D LIBRARY=libgcrypt -D DLL=libgcrypt-20.dll
#         -D NOTICES=/usr/share/doc/.../copyright -D LICENCE=/usr/share/common-licenses/LGPL-2.1
#         -P licence.cmake
foreach(var OUTPUT LIBRARY DLL NOTICES LICENCE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "licence.cmake: ${var} is not set")
  endif()
endforeach()
file(READ ${NOTICES} notices)
file(READ ${LICENCE} licence)
set(rule "================================================================================")
set(text "${DLL}, installed with Tessaron, is ${LIBRARY}, free software licensed under the GNU Lesser
General Public License, version 2.1 or (at your option) any later version. Tessaron
uses it unchanged as a separate DLL, which may be replaced by any compatible build
of ${LIBRARY}.

This file holds the notices of ${LIBRARY} and, after them, the full text of the
GNU Lesser General Public License, version 2.1.

${rule}
Notices of ${LIBRARY}
${rule}

${notices}
${rule}
GNU Lesser General Public License, version 2.1
${rule}

${licence}")
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE ${OUTPUT} "${bom}${text}")
