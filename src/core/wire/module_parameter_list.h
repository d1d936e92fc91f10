// The module's parameters in the order of the frame, each with the place of
// its code there: MODULE_PARAMETER(name, first byte from 0, bytes, the high
// byte first). Read with MODULE_PARAMETER defined to what the reader makes
// of each (the enums and the places, reply_field_places.h); what the
// programs call a parameter and do with it is its row (module_parameters.cpp).
MODULE_PARAMETER(Type, 4, 1)
MODULE_PARAMETER(Length, 5, 1)
MODULE_PARAMETER(LineBaud, 6, 1)
MODULE_PARAMETER(SerialBaud, 7, 1)
MODULE_PARAMETER(Frequency, 8, 1)
MODULE_PARAMETER(Address, 9, 2)
#ifdef CARRIER_TRIAL_PARAMETER
// A build that tries one parameter more, from the folder of its test.
#include "trial_parameter_list.h"
#endif
