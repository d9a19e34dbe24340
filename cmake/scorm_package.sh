#!/bin/sh
# Makes the SCORM 1.2 package of the page: the built page's files and an
# imsmanifest.xml at the zip's root, naming one course with one exercise.
#   scorm_package.sh WEB_DIR ZIP SET LEVEL PASS
# SET (L-SEED: one set for the class) or LEVEL (L: a set of that level for
# each learner) travels to the page as the item's datafromlms; PASS is the
# mastery score, 0 to 100. Two runs on the same files give the same bytes:
# the files go in sorted, with the time of SOURCE_DATE_EPOCH and no owners.
set -eu
IFS='
'
web=$1 zip=$2 set=$3 level=$4 pass=$5

die() { echo "make scorm: $*" >&2; exit 2; }
matches() { printf '%s\n' "$1" | grep -Eqx "$2"; }
[ -z "$set" ] || matches "$set" '[0-9]+-[0-9]+' ||
  die "SET=$set is not LEVEL-SEED (SET=3-42, say)"
[ -z "$level" ] || matches "$level" '[0-9]+' || die "LEVEL=$level is not a level number"
[ -z "$set" ] || [ -z "$level" ] || die "SET= and LEVEL= choose the same thing: give one"
matches "$pass" '[0-9]{1,3}' && [ "$pass" -le 100 ] ||
  die "PASS=$pass is not a whole number from 0 to 100"
[ -f "$web/index.html" ] || die "no $web/index.html: make web first"

data=
[ -z "$set" ] || data="SET=$set"
[ -z "$level" ] || data="LEVEL=$level"

stage=$(dirname "$zip")/package
rm -rf "$stage" "$zip"
mkdir -p "$stage"
cp -R "$web"/. "$stage"/
# The class summary is the teacher's, not the learner's.
rm -f "$stage/summary.html" "$stage/summary.js"
files=$(cd "$stage" && find . -type f ! -name imsmanifest.xml | sed 's|^\./||' | LC_ALL=C sort)
# The names go into the manifest's hrefs and the zip's command line as they
# are: the page's own names need no escaping, and any other is refused.
for f in $files; do
  matches "$f" '[A-Za-z0-9._/-]+' || die "$web has a file whose name needs escaping: $f"
done

{
  cat <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<manifest identifier="postfix-calc-scorm12" version="1.0"
    xmlns="http://www.imsproject.org/xsd/imscp_rootv1p1p2"
    xmlns:adlcp="http://www.adlnet.org/xsd/adlcp_rootv1p2"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://www.imsproject.org/xsd/imscp_rootv1p1p2 imscp_rootv1p1p2.xsd http://www.imsglobal.org/xsd/imsmd_rootv1p2p1 imsmd_rootv1p2p1.xsd http://www.adlnet.org/xsd/adlcp_rootv1p2 adlcp_rootv1p2.xsd">
  <metadata>
    <schema>ADL SCORM</schema>
    <schemaversion>1.2</schemaversion>
  </metadata>
  <organizations default="course">
    <organization identifier="course">
      <title>The postfix calculator's stack</title>
      <item identifier="exercise" identifierref="page" isvisible="true">
        <title>Predict the stack, step by step</title>
EOF
  [ -z "$data" ] || echo "        <adlcp:datafromlms>$data</adlcp:datafromlms>"
  cat <<EOF
        <adlcp:masteryscore>$pass</adlcp:masteryscore>
      </item>
    </organization>
  </organizations>
  <resources>
    <resource identifier="page" type="webcontent" adlcp:scormtype="sco" href="index.html">
EOF
  for f in $files; do echo "      <file href=\"$f\"/>"; done
  cat <<EOF
    </resource>
  </resources>
</manifest>
EOF
} >"$stage/imsmanifest.xml"

xmllint --noout "$stage/imsmanifest.xml"
find "$stage" -exec touch -h -d "@${SOURCE_DATE_EPOCH:-0}" {} +
# shellcheck disable=SC2086  # one word per file: the names are the page's own
(cd "$stage" && TZ=UTC zip -X -D -q -9 "$(pwd -P)/../${zip##*/}" imsmanifest.xml $files)
echo "$zip"
