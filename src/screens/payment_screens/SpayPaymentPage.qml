import Qiro

// Paying from a Sudani account.
PinPaymentView {}
