# The hardening Debian builds its packages with (dpkg-buildflags, hardening=+all
# less what costs the search speed nothing to keep): stack protector, fortified
# libc calls, stack clash protection, control-flow protection, read-only
# relocations bound at start, position-independent executables. Linux builds
# only; not with the sanitizers or the fuzzer, which instrument the same calls
# their own way.
if(WIN32 OR TEVRA_SANITIZE OR TEVRA_FUZZ)
  return()
endif()
# -fPIE for the static libraries too (they only ever go into the programs):
# -fPIC would let their functions be interposed and cost inlining.
set(TEVRA_HARDENING_CODE -fstack-protector-strong -fstack-clash-protection -fcf-protection)
add_compile_options(-fPIE ${TEVRA_HARDENING_CODE})
# Fortify needs the optimiser (glibc warns without it): not in Debug builds.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
# The code options at the link too: with link-time optimisation the code is
# generated there.
add_link_options(-pie ${TEVRA_HARDENING_CODE} -Wl,-z,relro,-z,now)
set(TEVRA_HARDENED ON)
