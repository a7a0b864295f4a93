#!/usr/bin/env bash
# Checks that rights are named, never spelled as numbers, and prints each
# place that spells one; exits 1 when there is one.
#
# A right is a value of enum class Right (core/Rights.h). Refused in the
# sources of the program (tests, benchmarks and fuzz targets may number
# rights, they write the rights tables themselves):
#   - a number as the right of HasRight, HasWarehouseRight,
#     HasDocumentWarehouseRight or DisableActionWithoutRight (their second
#     argument) or of LogUserAction (its first), also when cast to Right;
#   - a number cast to Right anywhere (Right(401), static_cast<Right>(401));
#   - a constant of its own for a right: const or constexpr int RightX = 401
#     (or kRightX, SalesRight, ...: any int constant whose name holds
#     "Right", not "Rights" as a rights group does, and whose value is a
#     number).
# Comments are not read.
#
# Usage: check_named_numbers.sh SOURCE_FOLDER
set -eu
top=${1:?source folder}
cd "$top"

# xargs may run several batches; any refused file fails the check.
git ls-files -z -- '*.cpp' '*.h' ':!:tests/**' ':!:bench/**' ':!:fuzz/**' |
  xargs -0 -r perl -e '
    my $bad = 0;
    for my $file (@ARGV) {
      open(my $fh, "<", $file) or die "$file: $!";
      local $/; my $text = <$fh>; close $fh;
      # Comments go, their line breaks stay, so that lines keep their numbers.
      $text =~ s{/\*.*?\*/}{ (my $c = $&) =~ s/[^\n]//g; $c }gse;
      $text =~ s{//[^\n]*}{}g;
      my $number = qr{(?:static_cast\s*<\s*(?:::)?Right\s*>\s*\(\s*|(?:::)?Right\s*\(\s*)?\d+\b};
      my @rules = (
        [qr{\b(?:HasRight|HasWarehouseRight|HasDocumentWarehouseRight|DisableActionWithoutRight)\s*\(\s*[^,()]*(?:\([^()]*\))?[^,()]*,\s*$number},
         "a right as a number"],
        [qr{\bLogUserAction\s*\(\s*$number}, "a right as a number"],
        [qr{\bstatic_cast\s*<\s*(?:::)?Right\s*>\s*\(\s*\d}, "a number cast to Right"],
        [qr{(?<![\w:.>])(?:::)?Right\s*\(\s*\d}, "a number cast to Right"],
        [qr{\b(?:const|constexpr)\s+(?:static\s+)?int\s+\w*Right(?!s)\w*\s*=\s*-?\d+\s*;}, "a constant of its own for a right"],
      );
      my %seen;
      for my $rule (@rules) {
        my ($re, $what) = @$rule;
        while ($text =~ /$re/g) {
          my $line = 1 + (substr($text, 0, $-[0]) =~ tr/\n//);
          next if $seen{"$line"}++;
          print "$file:$line: $what (name it from enum class Right)\n";
          $bad = 1;
        }
      }
    }
    exit $bad;
  ' -- || exit 1
