# Runs inside CPack (CPACK_PRE_BUILD_SCRIPTS) once the package's files are staged and stripped,
# before the zip is made: signs the staged Vantrel.exe (and the desk check VantrelCheck.exe beside
# it) with Authenticode when a certificate and key are given, and writes README.txt saying
# whether the program is signed. The unsigned case
# is announced plainly: a release must not go out unsigned by accident.
#
# Given through the environment of the packaging command (never stored in the build):
#   VANTREL_SIGN_CERT                the code-signing certificate, with its chain (PEM or DER)
#   VANTREL_SIGN_KEY                 its private key (PEM or DER)
#   VANTREL_SIGN_KEY_PASSWORD_FILE   optional: a file holding the key's password
#   VANTREL_SIGN_TIMESTAMP_URL       optional: an RFC 3161 timestamp server, so the signature
#                                    stays valid after the certificate expires
set(stage "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE programs "${stage}/Vantrel.exe")
list(LENGTH programs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "sign-package: expected one Vantrel.exe under ${stage}, found ${count}")
endif()
get_filename_component(package_root "${programs}" DIRECTORY)
if(EXISTS "${package_root}/VantrelCheck.exe")
  list(APPEND programs "${package_root}/VantrelCheck.exe")
endif()

set(cert "$ENV{VANTREL_SIGN_CERT}")
set(key "$ENV{VANTREL_SIGN_KEY}")
set(password_file "$ENV{VANTREL_SIGN_KEY_PASSWORD_FILE}")
set(timestamp "$ENV{VANTREL_SIGN_TIMESTAMP_URL}")

if(cert STREQUAL "" AND key STREQUAL "")
  set(signed FALSE)
  message(NOTICE
    "sign-package: UNSIGNED: Vantrel.exe in this package is NOT signed (no certificate given; "
    "set VANTREL_SIGN_CERT and VANTREL_SIGN_KEY to sign). Windows will warn about an unknown "
    "publisher.")
else()
  if(cert STREQUAL "" OR key STREQUAL "")
    message(FATAL_ERROR "sign-package: VANTREL_SIGN_CERT and VANTREL_SIGN_KEY go together")
  endif()
  foreach(file IN ITEMS "${cert}" "${key}" "${password_file}")
    if(NOT file STREQUAL "" AND NOT EXISTS "${file}")
      message(FATAL_ERROR "sign-package: no such file: ${file}")
    endif()
  endforeach()
  find_program(OSSLSIGNCODE osslsigncode)
  if(NOT OSSLSIGNCODE)
    message(FATAL_ERROR "sign-package: osslsigncode is missing (scripts/install-deps installs it)")
  endif()
  set(arguments sign -certs "${cert}" -key "${key}" -h sha256 -n Vantrel)
  if(NOT password_file STREQUAL "")
    list(APPEND arguments -readpass "${password_file}")
  endif()
  if(NOT timestamp STREQUAL "")
    list(APPEND arguments -ts "${timestamp}")
  endif()
  foreach(program IN LISTS programs)
    set(signed_program "${program}.signed")
    file(REMOVE "${signed_program}")
    execute_process(COMMAND "${OSSLSIGNCODE}" ${arguments} -in "${program}" -out "${signed_program}"
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
      file(REMOVE "${signed_program}")
      message(FATAL_ERROR "sign-package: signing ${program} failed (${result}):\n${output}")
    endif()
    file(RENAME "${signed_program}" "${program}")
  endforeach()
  # The signer as the certificate names it, for the output and the README.
  execute_process(COMMAND openssl x509 -in "${cert}" -noout -subject -nameopt oneline
                  RESULT_VARIABLE subject_result OUTPUT_VARIABLE subject
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT subject_result EQUAL 0)
    execute_process(COMMAND openssl x509 -inform DER -in "${cert}" -noout -subject -nameopt oneline
                    OUTPUT_VARIABLE subject OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  string(REGEX REPLACE "^subject=" "" subject "${subject}")
  set(signed TRUE)
  if(timestamp STREQUAL "")
    set(stamped "no timestamp")
  else()
    set(stamped "timestamped by ${timestamp}")
  endif()
  message(NOTICE "sign-package: SIGNED: Vantrel.exe is signed by ${subject} (${stamped})")
endif()

# README.txt beside the program, in both languages; UTF-8 with a byte-order mark and CRLF, so
# every Notepad shows it right.
set(version "${CPACK_PACKAGE_VERSION}")
if(signed)
  string(CONCAT readme
    "Vantrel ${version}\n\n"
    "Vantrel.exe 已经过数字签名，签名者：${subject}。\n"
    "Vantrel.exe is signed (Authenticode) by: ${subject}.\n")
else()
  string(CONCAT readme
    "Vantrel ${version}\n\n"
    "注意：这个版本的 Vantrel.exe 没有数字签名。\n"
    "Windows 可能显示“Windows 已保护你的电脑”（未知发布者）。怎样放心地运行它，\n"
    "请看 guide\\index.html 中的“第一次启动：Windows 的警告”一节。\n\n"
    "NOTE: Vantrel.exe in this package is NOT signed.\n"
    "Windows may say \"Windows protected your PC\" (unknown publisher). See the section\n"
    "\"First start: Windows' warnings\" in guide\\index.html.\n")
endif()
string(APPEND readme
  "\n"
  "使用前请先把整个压缩包解压到自己的文件夹（例如 D:\\Vantrel），不要在压缩包里直接运行。\n"
  "说明书：guide\\index.html\n\n"
  "Unpack the whole zip into a folder of your own (for example D:\\Vantrel) before starting\n"
  "the program; do not start it from inside the zip. User guide: guide\\index.html\n")
string(REPLACE "\n" "\r\n" readme "${readme}")
string(ASCII 239 187 191 bom)
file(WRITE "${package_root}/README.txt" "${bom}${readme}")
