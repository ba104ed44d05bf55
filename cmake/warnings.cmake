# JUCE's recommended warnings for our own code; JUCE's headers come in as
# system headers, so only our code has to be clean.
add_library(kestrune_warnings INTERFACE)
target_link_libraries(kestrune_warnings INTERFACE juce::juce_recommended_warning_flags)
option(KESTRUNE_WERROR "Treat warnings in our own code as errors" OFF)
if(KESTRUNE_WERROR)
    target_compile_options(kestrune_warnings INTERFACE -Werror)
endif()
