# Shared compile settings: one interface target every Runscope target links.
add_library(runscope_hygiene INTERFACE)
target_compile_options(runscope_hygiene INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
# Program code never turns bytes into text implicitly (log text is Latin-1, not UTF-8);
# tests, marked RUNSCOPE_TEST, may use plain literals.
target_compile_definitions(runscope_hygiene INTERFACE
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:RUNSCOPE_TEST>>>:QT_NO_CAST_FROM_ASCII>
  QT_NO_KEYWORDS _GLIBCXX_ASSERTIONS
  RUNSCOPE_VERSION="${PROJECT_VERSION}")
if(RUNSCOPE_WERROR)
  target_compile_options(runscope_hygiene INTERFACE -Werror)
endif()
if(CMAKE_UNITY_BUILD)
  # In a batch of sources only the first is the "main file"; GCC then takes the others'
  # file-local types for types from a header and warns when they are used as members or bases.
  # Inlining across a batch also brings GCC's known false "may be used uninitialized" reports
  # (seen on std::variant under ThreadSanitizer); the one-object-per-source build keeps them.
  target_compile_options(runscope_hygiene INTERFACE -Wno-subobject-linkage -Wno-maybe-uninitialized)
endif()
if(RUNSCOPE_SANITIZE)
  target_compile_options(runscope_hygiene INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(runscope_hygiene INTERFACE -fsanitize=address,undefined)
endif()
if(RUNSCOPE_TSAN)
  target_compile_options(runscope_hygiene INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(runscope_hygiene INTERFACE -fsanitize=thread)
endif()
