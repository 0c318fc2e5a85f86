# Checks that each program looks the functions of its start-up guards up by
# name rather than importing them: Windows 7's kernel32 has no
# SetProcessMitigationPolicy, nor SetDefaultDllDirectories without its loader
# update, and an import would keep the program from starting there. Read
# from the files alone: a program that imports them starts all the same
# where the system has them, as Wine does.
#   OBJDUMP    an objdump that reads PE32 and PE32+ files
#   PROGRAMS   the programs to check, "|" between them
#   FUNCTIONS  the functions to look up, "|" between them
foreach(arg OBJDUMP PROGRAMS FUNCTIONS)
  if(NOT ${arg})
    message(FATAL_ERROR "${arg} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" programs "${PROGRAMS}")
string(REPLACE "|" ";" functions "${FUNCTIONS}")
foreach(program IN LISTS programs)
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "${program} is missing")
  endif()
  execute_process(COMMAND "${OBJDUMP}" -p "${program}"
    OUTPUT_VARIABLE headers ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0 OR NOT headers MATCHES "DLL Name: KERNEL32\\.dll")
    message(FATAL_ERROR "cannot read the imports of ${program}: ${errors}")
  endif()
  string(REGEX MATCH "file format ([^\n]+)" format "${headers}")
  set(format "${CMAKE_MATCH_1}")
  foreach(function IN LISTS functions)
    if(headers MATCHES "${function}")
      message(FATAL_ERROR "${program} (${format}) imports ${function}")
    endif()
    file(STRINGS "${program}" looked_up REGEX "${function}")
    if(NOT looked_up)
      message(FATAL_ERROR "${program} does not carry the name to look ${function} up")
    endif()
    message(STATUS "${program} (${format}): looks ${function} up, does not import it")
  endforeach()
endforeach()
