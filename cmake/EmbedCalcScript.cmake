# quorvel_embed_calc_script(<output .cpp> <namespace>): has the build write the calculation
# script as a C++ source that defines std::string_view CalcScript() in <namespace>, by the
# rule of EmbedText.cmake. The core, the fuzz targets and the engine floor each compile a
# copy of their own, all from the one script.
function(quorvel_embed_calc_script output namespace)
    set(script ${PROJECT_SOURCE_DIR}/src/core/script/calc_script.js)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${script} -DOUTPUT=${output} -DNAME=CalcScript
                -DNAMESPACE=${namespace} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
        DEPENDS ${script} ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
        COMMENT "Embedding the calculation script (${namespace})")
endfunction()
