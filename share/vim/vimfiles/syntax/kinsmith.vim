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
let s:headers = '\%(System\|RaceCount\|Races\|SkillCount\|Skills\|ClassCount\|Classes\|Notes\|NotesLink\|Comment\)'

" A section of another key is skipped; "//Comment" is the one for remarks.
execute 'syntax region kinsmithComment matchgroup=kinsmithUnknownHeader start=/^\/\/.\+$/' s:end
execute 'syntax region kinsmithComment matchgroup=kinsmithComment start=/^\/\/Comment$/' s:end

" The known sections.
let s:known = 'contains=@kinsmith%s,kinsmithMisplacedHeader'
for [s:key, s:group] in [['System', 'SystemName'], ['Notes', 'Notes'], ['NotesLink', 'Link'],
      \ ['RaceCount', 'Counts'], ['SkillCount', 'Counts'], ['ClassCount', 'Counts'],
      \ ['Races', 'Races'], ['Skills', 'Skills'], ['Classes', 'Classes']]
  execute 'syntax region kinsmith' . s:group . ' matchgroup=kinsmithHeader start=/^\/\/' . s:key
        \ . '$/' s:end printf(s:known, s:group)
endfor

" A count: a whole number, or one with a fraction that is rounded.
syntax match kinsmithError /^.\+$/ contained
syntax match kinsmithCount /^[ \t]*+\=\%(\d\+\%(\.\d*\)\=\|\.\d\+\)[ \t]*$/ contained
syntax cluster kinsmithCounts contains=kinsmithError,kinsmithCount

" Name;Str,Dex,Con,Int,Wis,Cha,ability\ability: six fields of two characters after the first
" ";", each followed by one separator.
syntax match kinsmithEntryName /^[^;]*/ contained
syntax match kinsmithSeparator /\%(^[^;]*\)\@<=;/ contained
syntax match kinsmithError /\%(^[^;]*;\%(...\)\{0,5}\)\@<=../ contained
syntax match kinsmithAdjustment /\%(^[^;]*;\%(...\)\{0,5}\)\@<=\%([+-]\d\|\d\d\)/ contained
syntax match kinsmithSeparator /\%(^[^;]*;\%(...\)\{0,5}..\)\@<=./ contained
syntax match kinsmithRacialAbility /\%(^[^;]*;.\{18}\)\@<=.*/ contained
      \ contains=kinsmithAbilitySeparator
syntax match kinsmithAbilitySeparator /\\/ contained
syntax cluster kinsmithRaces contains=kinsmithEntryName,kinsmithSeparator,kinsmithError,
      \kinsmithAdjustment,kinsmithRacialAbility

" Name;key ability
syntax match kinsmithKeyAbility /\%(^[^;]*;\)\@<=.*/ contained
syntax cluster kinsmithSkills contains=kinsmithEntryName,kinsmithSeparator,kinsmithKeyAbility

" Name;HitDie;BAB;FRW;S;Flags: three save letters after the third ";", a separator, the skill
" points' one digit, a separator, then one flag a skill.
let s:saves = '\%(^[^;]*;[^;]*;[^;]*;'
syntax match kinsmithClassSeparator /\%(^[^;]*\%(;[^;]*\)\{0,2}\)\@<=;/ contained
syntax match kinsmithHitDie /\%(^[^;]*;\)\@<=[^;]\+/ contained
syntax match kinsmithAttackProgression /\%(^[^;]*;[^;]*;\)\@<=[^;]\+/ contained
execute 'syntax match kinsmithPoorSave /' . s:saves . '.\{0,2}\)\@<=./ contained'
execute 'syntax match kinsmithGoodSave /' . s:saves . '.\{0,2}\)\@<=O/ contained'
execute 'syntax match kinsmithModerateSave /' . s:saves . '.\{0,2}\)\@<=M/ contained'
execute 'syntax match kinsmithClassSeparator /' . s:saves . '\%(...\|.....\)\)\@<=./ contained'
execute 'syntax match kinsmithError /' . s:saves . '....\)\@<=./ contained'
execute 'syntax match kinsmithSkillPoints /' . s:saves . '....\)\@<=\d/ contained'
execute 'syntax match kinsmithFlag /' . s:saves . '......\)\@<=.*/ contained'
      \ 'contains=kinsmithClassSkillFlag'
syntax match kinsmithClassSkillFlag /O/ contained
syntax cluster kinsmithClasses contains=kinsmithEntryName,kinsmithClassSeparator,kinsmithHitDie,
      \kinsmithAttackProgression,kinsmithPoorSave,kinsmithGoodSave,kinsmithModerateSave,
      \kinsmithError,kinsmithSkillPoints,kinsmithFlag

" A header inside a section whose end line is missing is read as a line of it.
execute 'syntax match kinsmithMisplacedHeader /^[ \t]*\/\/' . s:headers . '[ \t]*$/ contained'

syntax cluster kinsmithSystemName contains=NONE
syntax cluster kinsmithNotes contains=NONE
syntax cluster kinsmithLink contains=NONE

" An end line at the top closes nothing; "//EOF" ends the read, and nothing after it is read.
syntax match kinsmithEnd /^\/\/.*End$/
syntax region kinsmithNotRead matchgroup=kinsmithEndOfFile start=/^\/\/EOF$/ end=/\%$/

" A section is found from its header above; a long one is searched for that far.
for s:key in ['System', 'RaceCount', 'Races', 'SkillCount', 'Skills', 'ClassCount', 'Classes',
      \ 'Notes', 'NotesLink']
  let s:group = {'System': 'SystemName', 'Notes': 'Notes', 'NotesLink': 'Link',
        \ 'Races': 'Races', 'Skills': 'Skills', 'Classes': 'Classes'}->get(s:key, 'Counts')
  execute 'syntax sync match kinsmithSync' . s:key . ' grouphere kinsmith' . s:group
        \ '/^\/\/' . s:key . '$/'
endfor
syntax sync match kinsmithSyncEnd groupthere NONE /^\/\/.*End$/
syntax sync maxlines=5000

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
highlight default link kinsmithSeparator Delimiter
highlight default link kinsmithClassSeparator Delimiter
highlight default link kinsmithAbilitySeparator Delimiter
highlight default link kinsmithEntryName Identifier
highlight default link kinsmithAdjustment Number
highlight default link kinsmithKeyAbility Type
highlight default link kinsmithHitDie Constant
highlight default link kinsmithAttackProgression Special
highlight default link kinsmithGoodSave Special
highlight default link kinsmithModerateSave Character
highlight default link kinsmithSkillPoints Number
highlight default link kinsmithClassSkillFlag Special
highlight default link kinsmithError Error

let b:current_syntax = 'kinsmith'
let &cpo = s:keepcpo
unlet s:keepcpo
