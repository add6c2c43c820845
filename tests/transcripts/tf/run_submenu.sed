# The elapsed solution time is the clock's: only its layout is compared.
/^The elapsed time is:$/{n;n;s/[0-9]/9/g}
