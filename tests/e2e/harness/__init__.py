"""Building blocks of the end-to-end harness: display, private home, program launcher."""
