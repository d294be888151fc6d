/* Built for ARMv7 with VFP on purpose: the controller check must reject it. */
volatile double x = 1.5;
int main(void) { return (int)(x * x); }
