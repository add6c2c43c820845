// The prime fields of the exact arithmetic: the primes they are made of, and
// the conversions into Montgomery form.
#include "core/exact/fields.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <random>

namespace zarb {
namespace {

mpz_class big(u64 v) {
  mpz_class z;
  mpz_import(z.get_mpz_t(), 1, -1, sizeof v, 0, 0, &v);
  return z;
}

// The table of primes and the search beyond it give the primes below 2^62 in
// descending order, none left out.
TEST(MontgomeryPrimes, AreTheLargestPrimesBelow2To62InOrder) {
  mpz_class next;
  mpz_nextprime(next.get_mpz_t(), big(MontgomeryField::prime(0).modulus()).get_mpz_t());
  EXPECT_GT(next, mpz_class(1) << 62);
  for (std::size_t i = 0; i < 72; ++i) {  // past the end of the table
    const mpz_class p = big(MontgomeryField::prime(i).modulus());
    EXPECT_GT(mpz_probab_prime_p(p.get_mpz_t(), 40), 0) << "prime " << i;
    EXPECT_GT(p, mpz_class(1) << 61) << "prime " << i;
    mpz_nextprime(next.get_mpz_t(), big(MontgomeryField::prime(i + 1).modulus()).get_mpz_t());
    EXPECT_EQ(next, p) << "no prime may lie between primes " << i + 1 << " and " << i;
  }
}

// The inverses of both fields, and the primes' moduli on their own: every
// residue times its inverse is 1, at the ends of the range and at random.
TEST(PrimeFields, InversesAreInverses) {
  std::mt19937_64 random(27);
  for (std::size_t i : {0, 5, 40, 70}) {
    EXPECT_EQ(MontgomeryField::primeModulus(i), MontgomeryField::prime(i).modulus());
    const MontgomeryField f(MontgomeryField::primeModulus(i));
    const u64 p = f.modulus();
    for (u64 a : {u64{1}, u64{2}, p - 1, p - 2, random() % p, random() % p, random() % p}) {
      if (a == 0) continue;
      const u64 x = f.fromInteger(a);
      EXPECT_EQ(f.mul(x, f.inverse(x)), f.one()) << a << " modulo " << p;
      EXPECT_EQ(big(inverseModulo(a, p)) * big(a) % big(p), 1) << a << " modulo " << p;
    }
  }
  for (u64 a : {u64{1}, u64{2}, MersenneField::kPrime - 1, random() % (MersenneField::kPrime - 1) + 1})
    EXPECT_EQ(MersenneField::mul(a, MersenneField::inverse(a)), 1u) << a;
}

// fromInteger takes any 64-bit integer, however far above the prime.
TEST(MontgomeryField, TakesAnyWordAndGivesItsResidue) {
  const MontgomeryField& f = MontgomeryField::prime(3);
  std::mt19937_64 random(11);
  const u64 p = f.modulus();
  for (u64 a : {u64{0}, u64{1}, p - 1, p, p + 1, 2 * p, 3 * p + 5, ~u64{0}, random(), random(), random()}) {
    EXPECT_EQ(big(f.toInteger(f.fromInteger(a))), big(a) % big(p)) << a;
    EXPECT_EQ(big(f.toInteger(f.mul(f.fromInteger(a), f.fromInteger(a)))), big(a) * big(a) % big(p)) << a;
  }
}

}  // namespace
}  // namespace zarb
