# The program's constant texts. Each is a cache variable ETEROFON_<Name>;
# a station builds its own program with, e.g.,
#   cmake -DETEROFON_AdresListyOdtwarzania=https://radio.example/stream.pls ...
# The defaults point at the local demo station. The build stores the texts
# scrambled (tools/scrambler); the program makes them plain at start-up.

set(ETEROFON_CONSTANT_NAMES
  NazwaProgramu KluczUstawien AdresListyOdtwarzania AdresSerwisu NazwaAgenta
  AdresStronyProgramu AdresStronyRadia AdresCzatu AdresRss AdresRamowki
  WersjaRamowki PlikInstalatora AdresSkype AdresFacebook NapisSpecjalny)

# The station the default addresses point at (the demo station of station/).
set(ETEROFON_STATION_URL "http://127.0.0.1:18000" CACHE STRING
  "Base address of the station that the default addresses point at")

set(ETEROFON_NazwaProgramu "Eterofon" CACHE STRING "Display name of the program")
set(ETEROFON_KluczUstawien "Eterofon" CACHE STRING
  "Settings key path; the settings file is $XDG_CONFIG_HOME/<key>.conf")
set(ETEROFON_AdresListyOdtwarzania "${ETEROFON_STATION_URL}/zefirada.pls" CACHE STRING
  "Address of the station's playlist")
set(ETEROFON_AdresSerwisu "${ETEROFON_STATION_URL}/serwis/" CACHE STRING
  "Base address of the program's service")
set(ETEROFON_NazwaAgenta "Eterofon" CACHE STRING "Agent name sent with HTTP requests")
set(ETEROFON_AdresStronyProgramu "${ETEROFON_STATION_URL}/eterofon.html" CACHE STRING
  "Address of the program's home page")
set(ETEROFON_AdresStronyRadia "${ETEROFON_STATION_URL}/index.html" CACHE STRING
  "Address of the station's web page")
set(ETEROFON_AdresCzatu "${ETEROFON_STATION_URL}/czat.html" CACHE STRING
  "Address of the station's chat page")
set(ETEROFON_AdresRss "${ETEROFON_STATION_URL}/podcast.xml" CACHE STRING
  "Address of the podcast feed")
set(ETEROFON_AdresRamowki "${ETEROFON_STATION_URL}/ramowka.xml" CACHE STRING
  "Address of the schedule document")
set(ETEROFON_WersjaRamowki "1.0" CACHE STRING "Version a schedule document must carry")
set(ETEROFON_PlikInstalatora "eterofon-instalator.run" CACHE STRING
  "File name of a downloaded installer in the temporary folder")
set(ETEROFON_AdresSkype "skype:zefirada?call" CACHE STRING "Skype call address")
set(ETEROFON_AdresFacebook "https://www.facebook.com/zefirada" CACHE STRING
  "Address of the program's news page on Facebook")
set(ETEROFON_NapisSpecjalny
  "Wszystkiego najlepszego, Zefirado! Sto lat w eterze — życzą słuchacze" CACHE STRING
  "Scrolling text shown instead of the idle text on 25 October")

# Values are written verbatim (no @VAR@ substitution), and only when changed.
function(_eterofon_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

# eterofon_constant_texts_source(<out_var>)
# Writes the texts to an input file and adds the command that scrambles them
# into a generated source; sets <out_var> to that source's path.
function(eterofon_constant_texts_source out_var)
  set(content "")
  foreach(name ${ETEROFON_CONSTANT_NAMES})
    set(value "${ETEROFON_${name}}")
    if(value MATCHES "[\r\n]")
      message(FATAL_ERROR "ETEROFON_${name} must be a single line")
    endif()
    string(APPEND content "${name}=${value}\n")
  endforeach()
  set(input ${CMAKE_CURRENT_BINARY_DIR}/constant_texts.txt)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/scrambled_constants.cpp)
  # Rewritten only when a value changed, so the scrambler reruns only then.
  _eterofon_write_if_changed(${input} "${content}")
  add_custom_command(
    OUTPUT ${output}
    COMMAND eterofon_scrambler ${input} ${output}
    DEPENDS eterofon_scrambler ${input}
    COMMENT "Scrambling the constant texts"
    VERBATIM)
  set(${out_var} ${output} PARENT_SCOPE)
endfunction()

# eterofon_constant_texts_header(<path>)
# A header with the plain texts as raw string literals (ETEROFON_PLAIN_<Name>),
# for tests that check what the program makes of its stored forms.
function(eterofon_constant_texts_header path)
  set(content "#pragma once\n// Generated from the build's constant texts.\n")
  foreach(name ${ETEROFON_CONSTANT_NAMES})
    string(APPEND content "#define ETEROFON_PLAIN_${name} R\"eterofon(${ETEROFON_${name}})eterofon\"\n")
  endforeach()
  _eterofon_write_if_changed(${path} "${content}")
endfunction()
