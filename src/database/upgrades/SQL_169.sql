/* The appointment book: working hours, days off and booked slots. */
