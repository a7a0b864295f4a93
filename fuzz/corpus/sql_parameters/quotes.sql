SELECT ':X', "a:b", $$ :Y $$, $tag$ :Z $tag$ -- :C
/* :D */ FROM t WHERE x::int = :P AND y := 1; SELECT E'\':Q' ; SELECT 2