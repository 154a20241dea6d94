# A test list without a test: scripts/check-test-timeouts fails on it, as on
# a build folder that holds no tests.
