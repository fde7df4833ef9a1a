import Qiro

// Paying from a Zain account.
PinPaymentView {}
