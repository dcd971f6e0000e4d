/* An identifier plug-in for the chip driver's tests: accepts every USB id. */
int lib_check_device(int vendor, int product)
{
    (void)vendor;
    (void)product;
    return 1;
}
