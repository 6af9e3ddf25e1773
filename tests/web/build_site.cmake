# Configures and builds the web preset's site into BINARY (cmake -DSOURCE=... -DBINARY=... -P).
set(ENV{NODE_PATH} /usr/share/nodejs)
execute_process(COMMAND ${CMAKE_COMMAND} --preset web -B ${BINARY} WORKING_DIRECTORY ${SOURCE}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY} COMMAND_ERROR_IS_FATAL ANY)
