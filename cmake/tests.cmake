# Placeholder until the test suites land.
