;;; eglot.el --- Emacs with eglot as the language server's client  -*- lexical-binding: t -*-
;; Set up as the README says: it opens a system file with three mistakes and checks the
;; diagnostics that flymake lists for it, each once.  Run by ctest in batch mode in the test's
;; own home, which sets the environment: README, STM, EXPECTED_DIAGNOSTICS, and PATH with the
;; kinsmith to run first.

(defun kinsmith-test-fail (problem)
  (message "eglot.el: %s" problem)
  (kill-emacs 1))

(defun kinsmith-test-readme-block (label language)
  "The README's block of LANGUAGE after the line that starts with \"**\" LABEL \"**\"."
  (with-temp-buffer
    (insert-file-contents (getenv "README"))
    (unless (re-search-forward (concat "^" (regexp-quote (concat "**" label "**"))) nil t)
      (kinsmith-test-fail (concat "the README has no " label " set-up")))
    (re-search-forward (concat "^```" language "\n"))
    (let ((start (point)))
      (re-search-forward "^```$")
      (buffer-substring start (match-beginning 0)))))

(condition-case problem
    (let* ((init (expand-file-name "~/.emacs.d/init.el"))
           (folder (expand-file-name "~/rules/"))
           (file (concat folder "rules.stm")))
      ;; The packages (Debian's elpa-eglot) and the user's init file, as Emacs loads them at
      ;; start-up; a batch run loads neither by itself.
      (package-activate-all)
      (make-directory (file-name-directory init) t)
      (with-temp-file init (insert (kinsmith-test-readme-block "Emacs" "elisp")))
      (load init nil t)
      (make-directory folder t)
      (copy-file (getenv "STM") file)
      (find-file file)
      (unless (eq major-mode 'kinsmith-mode)
        (kinsmith-test-fail (format "major mode: %s" major-mode)))
      ;; eglot-ensure connects after the command that opened the file.
      (run-hooks 'post-command-hook)
      (let ((waited 0))
        (while (and (< waited 100) (< (length (flymake-diagnostics)) 3))
          (accept-process-output nil 0.1)
          (setq waited (1+ waited))))
      ;; Long enough for a second server, had one been started, to have sent its own.
      (let ((until (+ (float-time) 1)))
        (while (< (float-time) until) (accept-process-output nil 0.1)))
      (let* ((describe
              (lambda (diagnostic)
                (let ((beg (flymake-diagnostic-beg diagnostic))
                      (end (flymake-diagnostic-end diagnostic)))
                  (format "%d:%d-%d %s %s"
                          (line-number-at-pos beg)
                          (save-excursion (goto-char beg) (current-column))
                          (save-excursion (goto-char end) (current-column))
                          ;; eglot writes the code in brackets before the message.
                          (let ((text (flymake-diagnostic-text diagnostic)))
                            (if (string-match "\\[\\([^]]+\\)\\]" text)
                                (match-string 1 text)
                              text))
                          (string-remove-prefix
                           "eglot-" (symbol-name (flymake-diagnostic-type diagnostic)))))))
             (found (mapconcat #'identity
                               (sort (mapcar describe (flymake-diagnostics)) #'string<)
                               "; ")))
        (unless (equal found (getenv "EXPECTED_DIAGNOSTICS"))
          (kinsmith-test-fail (format "diagnostics: %s, not %s" found
                                      (getenv "EXPECTED_DIAGNOSTICS")))))
      (kill-emacs 0))
  (error (kinsmith-test-fail (error-message-string problem))))
