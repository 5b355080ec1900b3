# RHVoice's natural voices are built in when RHVoice of the generation this
# program speaks to is installed (its C API changed since: other structures,
# other sonames, other voice data). Another generation is left out with a
# word at configure time; without RHVoice the program has espeak-ng alone.
option(VILMERU_RHVOICE "Build the RHVoice engine when RHVoice is found" ON)
set(VILMERU_HAVE_RHVOICE OFF)
if(VILMERU_RHVOICE)
    pkg_check_modules(RHVOICE IMPORTED_TARGET RHVoice)
endif()
if(RHVOICE_FOUND)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_INCLUDES ${RHVOICE_INCLUDE_DIRS})
    set(CMAKE_REQUIRED_FLAGS "-std=c++20")
    # This generation's callbacks begin with play_speech; a later one begins
    # with set_sample_rate and gives its voices a country and its
    # parameters flags.
    check_cxx_source_compiles([=[
        #include <RHVoice.h>
        #include <cstddef>
        static_assert(offsetof(RHVoice_callbacks, play_speech) == 0);
        template<typename T> concept HasCountry = requires(T v) { v.country; };
        template<typename T> concept HasFlags = requires(T p) { p.flags; };
        static_assert(!HasCountry<RHVoice_voice_info> && !HasFlags<RHVoice_synth_params>);
        int main() { return 0; }
    ]=] VILMERU_RHVOICE_API_MATCHES)
    unset(CMAKE_REQUIRED_INCLUDES)
    unset(CMAKE_REQUIRED_FLAGS)
    if(VILMERU_RHVOICE_API_MATCHES)
        set(VILMERU_HAVE_RHVOICE ON)
        message(STATUS "RHVoice ${RHVOICE_VERSION}: its natural voices are built in")
    else()
        message(WARNING "RHVoice ${RHVOICE_VERSION} was found, but its API differs from the one this program "
                        "speaks to; building with espeak-ng alone")
    endif()
else()
    message(STATUS "RHVoice not found: building with espeak-ng alone")
endif()
