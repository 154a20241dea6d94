# A test list with one test whose TIMEOUT of 0 sets no limit, beside one
# with a limit: scripts/check-test-timeouts names the first.
add_test(Unlimited "true")
set_tests_properties(Unlimited PROPERTIES TIMEOUT 0)
add_test(Limited "true")
set_tests_properties(Limited PROPERTIES TIMEOUT 30)
