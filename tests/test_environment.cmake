# Read by CTest before it runs a test of the folder: the environment every test process inherits. (A test property
# would do, but test discovery splits a list-valued environment into separate arguments.)
# Every test that starts the host opens its log server: on a free port each, so processes side by side never share one.
set(ENV{CORVANE_LOG_SERVER_PORT} 0)
