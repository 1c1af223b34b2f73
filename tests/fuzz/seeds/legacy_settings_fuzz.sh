#!/usr/bin/env bash
# Seeds the legacy settings fuzzer's corpus (the folder given) with files in the older XML form.
set -euo pipefail
printf '%s\n' '<?xml version="1.0" encoding="utf-8"?>' \
  '<userDefaultRoot><soundOn>true</soundOn><bestScore>1250</bestScore><volume>0.75</volume><ratio>0.125</ratio><name>Ann &lt;3</name><avatar>QUJD</avatar><empty/></userDefaultRoot>' \
  >"$1/values.xml"
printf '%s\n' '<?xml version="1.0" encoding="utf-8"?>' '<userDefaultRoot></userDefaultRoot>' >"$1/empty_root.xml"
printf '%s' '<userDefaultRoot><a>1</a><a>2</a><b><c>x</c></b><!-- note --><d><![CDATA[y]]></d></userDefaultRoot>' \
  >"$1/odd.xml"
