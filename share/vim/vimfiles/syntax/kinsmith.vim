" Vim syntax file
" Language: Simple Kinsmith game system (.stm)
"
" Read line by line as the program reads it: an end line ("//" ... "End") closes a section,
" "//EOF" stops the read, the line after an end line is a header, and each section's lines
" have the layout of their kind.

if exists('b:current_syntax')
  finish
endif
let s:keepcpo = &cpo
set cpo&vim
syntax case match

" Between sections a line is a header; anything else there fails the load.
syntax match kinsmithError /^.\+$/

let s:end = 'matchgroup=kinsmithEnd end=/^\/\/.*End$/ end=/^\ze\/\/EOF$/'
let s:headers = '\%(System\|RaceCount\|Races\|SkillCount\|Skills\|ClassCount\|Classes\|Notes\|NotesLink\|Saves\|Comment\)'

" A section of another key is skipped; "//Comment" is the one for remarks.
execute 'syntax region kinsmithComment matchgroup=kinsmithUnknownHeader start=/^\/\/.\+$/' s:end
execute 'syntax region kinsmithComment matchgroup=kinsmithComment start=/^\/\/Comment$/' s:end

" The known sections.
let s:known = 'contains=@kinsmith%s,kinsmithMisplacedHeader'
for [s:key, s:group] in [['System', 'SystemName'], ['Notes', 'Notes'], ['NotesLink', 'Link'],
      \ ['RaceCount', 'Counts'], ['SkillCount', 'Counts'], ['ClassCount', 'Counts'],
      \ ['Races', 'Races'], ['Skills', 'Skills'], ['Classes', 'Classes'], ['Saves', 'Saves']]
  execute 'syntax region kinsmith' . s:group . ' matchgroup=kinsmithHeader start=/^\/\/' . s:key
        \ . '$/' s:end printf(s:known, s:group)
endfor

" A count: a whole number, or one with a fraction that is rounded.
syntax match kinsmithError /^.\+$/ contained
syntax match kinsmithCount /^[ \t]*+\=\%(\d\+\%(\.\d*\)\=\|\.\d\+\)[ \t]*$/ contained
syntax cluster kinsmithCounts contains=kinsmithError,kinsmithCount

" The pieces of a list line follow one another (nextgroup), each where the one before ended;
" groups of one kind are numbered by their place in the line.

" Name;Str,Dex,Con,Int,Wis,Cha,ability\ability: six fields of two characters after the first
" ";", each followed by one separator.
syntax match kinsmithEntryName1 /^[^;]*/ contained nextgroup=kinsmithSeparator0
syntax match kinsmithSeparator0 /;/ contained nextgroup=kinsmithError1,kinsmithAdjustment1
for s:field in range(1, 6)
  let s:next = s:field < 6
        \ ? printf('kinsmithError%d,kinsmithAdjustment%d', s:field + 1, s:field + 1)
        \ : 'kinsmithRacialAbility'
  execute printf('syntax match kinsmithError%d /..\=/ contained nextgroup=kinsmithSeparator%d',
        \ s:field, s:field)
  execute printf('syntax match kinsmithAdjustment%d /[+-]\d\|\d\d/ contained '
        \ . 'nextgroup=kinsmithSeparator%d', s:field, s:field)
  execute printf('syntax match kinsmithSeparator%d /./ contained nextgroup=%s', s:field, s:next)
endfor
syntax match kinsmithRacialAbility /.*/ contained contains=kinsmithAbilitySeparator
syntax match kinsmithAbilitySeparator /\\/ contained
syntax cluster kinsmithRaces contains=kinsmithEntryName1

" Name;key ability
syntax match kinsmithEntryName2 /^[^;]*/ contained nextgroup=kinsmithSeparator7
syntax match kinsmithSeparator7 /;/ contained nextgroup=kinsmithKeyAbility
syntax match kinsmithKeyAbility /.*/ contained
syntax cluster kinsmithSkills contains=kinsmithEntryName2

" Name;HitDie;BAB;FRW;S;Flags: three save letters after the third ";", a separator, the skill
" points' one digit, a separator, then one flag a skill.
syntax match kinsmithEntryName3 /^[^;]*/ contained nextgroup=kinsmithClassSeparator1
syntax match kinsmithClassSeparator1 /;/ contained nextgroup=kinsmithHitDie,kinsmithClassSeparator2
syntax match kinsmithHitDie /[^;]\+/ contained nextgroup=kinsmithClassSeparator2
syntax match kinsmithClassSeparator2 /;/ contained
      \ nextgroup=kinsmithAttackProgression,kinsmithClassSeparator3
syntax match kinsmithAttackProgression /[^;]\+/ contained nextgroup=kinsmithClassSeparator3
syntax match kinsmithClassSeparator3 /;/ contained
      \ nextgroup=kinsmithPoorSave1,kinsmithGoodSave1,kinsmithModerateSave1
for s:save in range(1, 3)
  let s:next = s:save < 3
        \ ? printf('kinsmithPoorSave%d,kinsmithGoodSave%d,kinsmithModerateSave%d',
        \          s:save + 1, s:save + 1, s:save + 1)
        \ : 'kinsmithClassSeparator4'
  for [s:grade, s:letter] in [['Poor', '.'], ['Good', 'O'], ['Moderate', 'M']]
    execute printf('syntax match kinsmith%sSave%d /%s/ contained nextgroup=%s',
          \ s:grade, s:save, s:letter, s:next)
  endfor
endfor
syntax match kinsmithClassSeparator4 /./ contained nextgroup=kinsmithError7,kinsmithSkillPoints
syntax match kinsmithError7 /./ contained nextgroup=kinsmithClassSeparator5
syntax match kinsmithSkillPoints /\d/ contained nextgroup=kinsmithClassSeparator5
syntax match kinsmithClassSeparator5 /./ contained nextgroup=kinsmithFlag
syntax match kinsmithFlag /.*/ contained contains=kinsmithClassSkillFlag
syntax match kinsmithClassSkillFlag /O/ contained
syntax cluster kinsmithClasses contains=kinsmithEntryName3

" A header inside a section whose end line is missing is read as a line of it.
execute 'syntax match kinsmithMisplacedHeader /^[ \t]*\/\/' . s:headers . '[ \t]*$/ contained'

syntax cluster kinsmithSystemName contains=NONE
syntax cluster kinsmithNotes contains=NONE
syntax cluster kinsmithLink contains=NONE

" An end line at the top closes nothing; "//EOF" ends the read, and nothing after it is read.
syntax match kinsmithEnd /^\/\/.*End$/
syntax region kinsmithNotRead matchgroup=kinsmithEndOfFile start=/^\/\/EOF$/ end=/\%$/

" Read from the start, as the program does: a section's lines are known only by its header.
syntax sync fromstart

highlight default link kinsmithHeader Statement
highlight default link kinsmithUnknownHeader WarningMsg
highlight default link kinsmithMisplacedHeader Error
highlight default link kinsmithEnd Statement
highlight default link kinsmithEndOfFile PreProc
highlight default link kinsmithNotRead Comment
highlight default link kinsmithComment Comment
highlight default link kinsmithSystemName String
highlight default link kinsmithLink Underlined
highlight default link kinsmithCount Number
highlight default link kinsmithAbilitySeparator Delimiter
for s:number in range(0, 7)
  for [s:group, s:kind] in [['Separator', 'Delimiter'], ['ClassSeparator', 'Delimiter'],
        \ ['EntryName', 'Identifier'], ['Adjustment', 'Number'], ['Error', 'Error'],
        \ ['GoodSave', 'Special'], ['ModerateSave', 'Character']]
    execute printf('highlight default link kinsmith%s%d %s', s:group, s:number, s:kind)
  endfor
endfor
highlight default link kinsmithKeyAbility Type
highlight default link kinsmithHitDie Constant
highlight default link kinsmithAttackProgression Special
highlight default link kinsmithSkillPoints Number
highlight default link kinsmithClassSkillFlag Special
highlight default link kinsmithError Error

let b:current_syntax = 'kinsmith'
let &cpo = s:keepcpo
unlet s:keepcpo
